/*
 * Keeps the clients and users of the server in memory and checks their secrets against stored
 * hashes. Load passes the parsed file to FromJson, which fills both lists; the checks then only
 * read them. A search stops at the first entry of a name, so a later duplicate is not reached.
 */
#include "standins/ostrand/Accounts.h"

#include "standins/ostrand/Crypto.h"

#include <fstream>
#include <sstream>

namespace cvp::standin {

namespace {

// A hash of an unknown secret, so that an unknown name costs as much time as a wrong secret.
const std::string& DummyHash() {
    static const std::string hash = HashSecret(RandomToken(16));
    return hash;
}

}  // namespace

Accounts Accounts::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the configuration " + path);
    std::stringstream text;
    text << in.rdbuf();
    try {
        // Json::exception covers text that does not parse as well as a missing or mistyped member
        // met in FromJson.
        return FromJson(Json::parse(text.str()));
    } catch (const Json::exception& e) {
        throw std::runtime_error("configuration " + path + " is not valid: " + e.what());
    }
}

Accounts Accounts::FromJson(const Json& config) {
    Accounts a;
    // A client's text Id goes into Name, which CheckClient compares; the numeric Id stays 0.
    for (const auto& c : config.value("Clients", Json::array()))
        a.FClients.push_back({0, c.at("Id").get<std::string>(), c.at("SecretHash").get<std::string>()});
    // A user without Id gets the one-based position in the list: the second user gets 2.
    for (const auto& u : config.value("Users", Json::array()))
        a.FUsers.push_back({u.value("Id", static_cast<int64_t>(a.FUsers.size() + 1)), u.at("Name").get<std::string>(),
                            u.at("PasswordHash").get<std::string>()});
    if (a.FClients.empty() || a.FUsers.empty())
        throw std::runtime_error("the configuration names no client or no user");
    return a;
}

bool Accounts::CheckClient(const std::string& id, const std::string& secret) const {
    for (const auto& c : FClients)
        if (c.Name == id) return VerifySecret(secret, c.Hash);
    VerifySecret(secret, DummyHash());
    return false;
}

std::optional<UserRef> Accounts::CheckUser(const std::string& name, const std::string& password) const {
    for (const auto& u : FUsers)
        if (u.Name == name) {
            if (VerifySecret(password, u.Hash)) return UserRef{u.Id, u.Name};
            return std::nullopt;
        }
    VerifySecret(password, DummyHash());
    return std::nullopt;
}

}  // namespace cvp::standin
