#pragma once
// A thin RAII layer over SQLite: one connection, prepared statements with bound
// parameters, and a transaction guard that rolls back unless committed.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cvp::standin {

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqliteDb;

class Statement {
public:
    Statement(SqliteDb& db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& value);
    Statement& Bind(int index, int64_t value);
    Statement& BindNull(int index);
    Statement& BindBlob(int index, const std::string& bytes);
    Statement& BindOptional(int index, const std::optional<std::string>& value);

    // Advances to the next row; false at the end. Throws on errors.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();
    void Reset();

    std::string Text(int column) const;
    std::optional<std::string> OptionalText(int column) const;
    int64_t Int(int column) const;
    bool IsNull(int column) const;
    std::string Blob(int column) const;

private:
    SqliteDb& FDb;
    sqlite3_stmt* FStmt = nullptr;
};

class SqliteDb {
public:
    explicit SqliteDb(const std::string& path);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    void Exec(const std::string& sql);
    int64_t Changes() const;
    sqlite3* Handle() const { return FDb; }
    [[noreturn]] void Fail(const std::string& what) const;

private:
    sqlite3* FDb = nullptr;
};

class Transaction {
public:
    explicit Transaction(SqliteDb& db);
    ~Transaction();
    void Commit();

private:
    SqliteDb& FDb;
    bool FDone = false;
};

}  // namespace cvp::standin
