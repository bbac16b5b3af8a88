// smtpsend: sends one mail through the mail layer, or only tests the connection.
//   smtpsend --host H [--port P] [--security 0|1|2] [--ca FILE] [--user U] [--timeout S]
//            (--test | --from ADDR --to ADDR [--to-name NAME] --subject TEXT [--attach FILE]...)
// The body is read from standard input; the password of --user from the environment variable
// ZV_SMTP_PASSWORD (never from the command line, where other users could read it).
#include "platform/mail/SmtpClient.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string ReadAll(std::istream& in) {
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int Usage() {
    std::fprintf(stderr, "usage: smtpsend --host H [--port P] [--security 0|1|2] [--ca FILE] "
                         "[--user U] [--timeout S] (--test | --from A --to B [--to-name N] "
                         "--subject S [--attach FILE]...) < body\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    mail::TSmtpSettings s;
    mail::TMailMessage m;
    bool test = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--test") {
            test = true;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        const std::string v = argv[++i];
        if (a == "--host")
            s.Host = v;
        else if (a == "--port")
            s.Port = std::atoi(v.c_str());
        else if (a == "--security")
            s.Security = mail::SmtpSecurityOf(std::atoi(v.c_str()));
        else if (a == "--ca")
            s.CaFile = v;
        else if (a == "--timeout")
            s.ConnectTimeoutSeconds = std::atoi(v.c_str());
        else if (a == "--user")
            s.Auth = true, s.Account = v;
        else if (a == "--from")
            m.From.Address = v;
        else if (a == "--to")
            m.To.Address = v;
        else if (a == "--to-name")
            m.To.Name = v;
        else if (a == "--subject")
            m.Subject = v;
        else if (a == "--attach") {
            std::ifstream in(v, std::ios::binary);
            if (!in) return std::fprintf(stderr, "cannot read %s\n", v.c_str()), 1;
            m.Attachments.push_back(
                {std::filesystem::path(v).filename().string(), "application/pdf", ReadAll(in)});
        } else
            return Usage();
    }
    if (const char* pw = std::getenv("ZV_SMTP_PASSWORD")) s.Password = pw;
    try {
        mail::TSmtpClient client(s);
        if (test) {
            client.TestConnection();
        } else {
            m.Body = ReadAll(std::cin);
            client.Send(m);
        }
    } catch (const mail::ESmtpError& e) {
        std::fprintf(stderr, "smtpsend: %s\n", e.what());
        if (!e.ServerReply.empty()) std::fprintf(stderr, "server: %s\n", e.ServerReply.c_str());
        return 1;
    }
    std::puts(test ? "connection OK" : "sent");
    return 0;
}
