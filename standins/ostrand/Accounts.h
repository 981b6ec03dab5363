#pragma once
// Users and OAuth clients of the stand-in, read from a JSON configuration file:
//   {"Clients": [{"Id": "...", "SecretHash": "pbkdf2-sha256$..."}],
//    "Users":   [{"Id": 1, "Name": "...", "PasswordHash": "pbkdf2-sha256$..."}]}
// Only salted hashes are stored (see HashSecret).
#include "standins/ostrand/OstrandStore.h"

#include <optional>
#include <string>
#include <vector>

namespace cvp::standin {

class Accounts {
public:
    static Accounts Load(const std::string& path);
    static Accounts FromJson(const Json& config);

    bool CheckClient(const std::string& id, const std::string& secret) const;
    std::optional<UserRef> CheckUser(const std::string& name, const std::string& password) const;

private:
    struct Entry {
        int64_t Id = 0;
        std::string Name, Hash;
    };
    std::vector<Entry> FClients, FUsers;
};

}  // namespace cvp::standin
