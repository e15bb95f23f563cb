<?php
// An answer longer than the client keeps: "RES;" and the option "size" many bytes.
header('Content-Type: text/plain');
echo "RES;", str_repeat('x', intval($_GET['size'] ?? '150000')), "\n";
