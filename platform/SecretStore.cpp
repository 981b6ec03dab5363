#include "platform/SecretStore.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace cvp {
namespace {

// The few libsecret types the lookup needs (their layout is the library's public ABI).
struct TSecretSchemaAttribute {
    const char* name;
    int type;  // 0: string
};
struct TSecretSchema {
    const char* name;
    int flags;  // 2: do not match the schema name
    TSecretSchemaAttribute attributes[32];
    int reserved;
    void* reserved1[7];
};
struct TGError {
    unsigned domain;
    int code;
    char* message;
};

using TLookupV = char* (*)(const TSecretSchema*, void* attributes, void* cancellable, TGError** error);
using TPasswordFree = void (*)(char*);
using THashNew = void* (*)(unsigned (*)(const void*), int (*)(const void*, const void*));
using THashInsert = int (*)(void*, void*, void*);
using THashUnref = void (*)(void*);
using TErrorFree = void (*)(TGError*);

struct TLibSecret {
    TLookupV Lookup = nullptr;
    TPasswordFree Free = nullptr;
    THashNew HashNew = nullptr;
    THashInsert HashInsert = nullptr;
    THashUnref HashUnref = nullptr;
    TErrorFree ErrorFree = nullptr;
    unsigned (*StrHash)(const void*) = nullptr;
    int (*StrEqual)(const void*, const void*) = nullptr;
    bool Loaded = false;
};

const TLibSecret& LibSecret() {
    static TLibSecret lib;
    static std::once_flag once;
    std::call_once(once, [] {
        void* handle = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        lib.Lookup = reinterpret_cast<TLookupV>(dlsym(handle, "secret_password_lookupv_sync"));
        lib.Free = reinterpret_cast<TPasswordFree>(dlsym(handle, "secret_password_free"));
        lib.HashNew = reinterpret_cast<THashNew>(dlsym(handle, "g_hash_table_new"));
        lib.HashInsert = reinterpret_cast<THashInsert>(dlsym(handle, "g_hash_table_insert"));
        lib.HashUnref = reinterpret_cast<THashUnref>(dlsym(handle, "g_hash_table_unref"));
        lib.ErrorFree = reinterpret_cast<TErrorFree>(dlsym(handle, "g_error_free"));
        lib.StrHash = reinterpret_cast<unsigned (*)(const void*)>(dlsym(handle, "g_str_hash"));
        lib.StrEqual = reinterpret_cast<int (*)(const void*, const void*)>(dlsym(handle, "g_str_equal"));
        lib.Loaded = lib.Lookup && lib.Free && lib.HashNew && lib.HashInsert && lib.HashUnref && lib.ErrorFree &&
                     lib.StrHash && lib.StrEqual;
    });
    return lib;
}

}  // namespace

std::string LookupStoredSecret(const std::map<std::string, std::string>& attributes) {
    // Without a session bus the library would try to start one; there is no store to ask then.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus || attributes.empty() || attributes.size() > 31) return {};
    const TLibSecret& lib = LibSecret();
    if (!lib.Loaded) return {};
    TSecretSchema schema{};
    schema.name = "org.freedesktop.Secret.Generic";
    schema.flags = 2;
    std::size_t i = 0;
    void* table = lib.HashNew(lib.StrHash, lib.StrEqual);
    for (const auto& [name, value] : attributes) {
        schema.attributes[i++] = {name.c_str(), 0};
        lib.HashInsert(table, const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str()));
    }
    TGError* error = nullptr;
    char* secret = lib.Lookup(&schema, table, nullptr, &error);
    lib.HashUnref(table);
    if (error) lib.ErrorFree(error);
    if (!secret) return {};
    std::string result(secret);
    lib.Free(secret);
    return result;
}

std::string SystemUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

}  // namespace cvp
