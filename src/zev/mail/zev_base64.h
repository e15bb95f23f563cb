// Base64 (the standard alphabet, "=" padding, no line breaks): the login, the password,
// attachment lines and encoded header words of the SMTP client.
#pragma once

#include <string>
#include <string_view>

std::string zev_base64_encode(std::string_view bytes);
