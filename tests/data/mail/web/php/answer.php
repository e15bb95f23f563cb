<?php
// Answers with the text of the option "text" as it stands.
header('Content-Type: text/plain');
echo $_GET['text'] ?? '';
