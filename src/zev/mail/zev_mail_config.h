// Where mail and web scripts go: the deployment's mail server, its login, and the web scripts'
// host, all from the environment (ZEV_SMTP_HOST, ZEV_SMTP_PORT, ZEV_SMTP_USER,
// ZEV_SMTP_PASSWORD, ZEV_WEB_HOST). No server or account is built in.
#pragma once

#include <string>

// The submission port when ZEV_SMTP_PORT is not set.
constexpr unsigned short ZEV_SMTP_SUBMISSION_PORT = 587;

struct zev_smtp_config {
    std::string host;
    unsigned short port = ZEV_SMTP_SUBMISSION_PORT;
    std::string user;
    std::string password;
    // Why mail cannot be sent with these values (no host, a port that is no port); empty when it can.
    std::string problem;
};
zev_smtp_config zev_smtp_config_from_environment();

// The web scripts' base address from ZEV_WEB_HOST ("host", "host:port", or an address with
// "http://" or "https://" in front), without a closing "/". Empty, with the reason in `problem`,
// when the variable is missing or is no host.
std::string zev_web_base_from_environment(std::string& problem);
