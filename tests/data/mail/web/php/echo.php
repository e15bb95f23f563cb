<?php
// Tells what the request carried: each query value in hexadecimal, the user agent, the Accept
// header and the protocol, as "RES;" lines; then a "MSG;" line.
header('Content-Type: text/plain');
foreach ($_GET as $name => $value) {
    echo "RES;", $name, "=", bin2hex($value), "|\n";
}
echo "RES;agent=", $_SERVER['HTTP_USER_AGENT'] ?? '', "|accept=", $_SERVER['HTTP_ACCEPT'] ?? '', "|",
    $_SERVER['SERVER_PROTOCOL'], "\n";
echo "MSG;done\n";
