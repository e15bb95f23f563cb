<?php
// The advertisement picture of a product: its address on this server (an address that is not
// there for products without one).
header('Content-Type: text/plain');
$product = $_GET['product'] ?? '';
$picture = file_exists(__DIR__ . '/../ads/' . $product . '.jpg') ? 'ads/' . $product . '.jpg' : 'ads/none.jpg';
echo "RES;http://", $_SERVER['HTTP_HOST'], "/", $picture, "\r\n";
