<?php
// Tells what a POST carried: each form field, and each file's name, type, size and digest.
header('Content-Type: text/plain');
foreach ($_POST as $name => $value) {
    echo "RES;", $name, "=", $value, "\n";
}
foreach ($_FILES as $name => $file) {
    echo "RES;", $name, ":", $file['name'], ":", $file['type'], ":", $file['size'], ":",
        md5_file($file['tmp_name']), "\n";
}
echo "RES;type=", $_SERVER['CONTENT_TYPE'] ?? '', "\n";
