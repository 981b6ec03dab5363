#pragma once
// A thin RAII layer over SQLite: one connection, prepared statements with bound
// parameters (each text prepared once per connection and reused), and a transaction guard
// that rolls back unless committed. A connection is used by one thread at a time.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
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
    // Takes the connection's prepared statement of this text (preparing it the first time);
    // the destructor resets it and gives it back.
    Statement(SqliteDb& db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& value);
    Statement& Bind(int index, int64_t value);
    Statement& BindNull(int index);
    Statement& BindBlob(int index, const std::string& bytes);
    // A blob of so many zero bytes, to be written in place (SqliteDb::WriteBlob).
    Statement& BindZeroBlob(int index, size_t bytes);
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
    std::string FSql;
    sqlite3_stmt* FStmt = nullptr;
};

class SqliteDb {
public:
    // A read-only connection makes no changes to the file's settings.
    // cacheKiB: the connection's page cache
    explicit SqliteDb(const std::string& path, bool readOnly = false, int64_t cacheKiB = 32768);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    void Exec(const std::string& sql);
    // Bounds the page cache to the pages that fit in bytes together with the cache's own
    // record of each page (at least 16 pages).
    void LimitCache(size_t bytes);
    // The bytes the page cache holds now, its records of the pages included.
    size_t CacheUsed() const;
    // Bounds the page cache as LimitCache does while it lives, then gives it its bound back.
    class CacheBound {
    public:
        CacheBound(SqliteDb& db, size_t bytes);
        ~CacheBound();
        CacheBound(const CacheBound&) = delete;
        CacheBound& operator=(const CacheBound&) = delete;

    private:
        SqliteDb& FDb;
        int64_t FSaved = 0;  // the cache_size it had
    };
    int64_t Changes() const;
    int64_t LastRowId() const;
    // Writes bytes over the start of a blob in place, a piece at a time, so that no copy of the
    // whole is made (the blob was inserted as a zero blob of their size).
    void WriteBlob(const char* table, const char* column, int64_t rowid, std::string_view bytes);
    sqlite3* Handle() const { return FDb; }
    // A transaction that holds several others: inside it a `Transaction` is a savepoint.
    void BeginOuter();
    void CommitOuter();
    bool InOuter() const { return FInOuter; }
    // No transaction is open (SQLite ended one that an error rolled back, say).
    bool AutoCommit() const;
    [[noreturn]] void Fail(const std::string& what) const;

private:
    friend class Statement;
    sqlite3_stmt* Take(const std::string& sql);
    void Give(const std::string& sql, sqlite3_stmt* stmt);

    sqlite3* FDb = nullptr;
    bool FInOuter = false;
    // free prepared statements by text; a text in use twice at once gets a second one
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>> FCache;
};

// Checkpoints of a writing connection's write-ahead log, run on a thread and a connection of
// their own once the log holds `pages` pages: a passive checkpoint works beside the writer and
// the readers, so that no change waits for one (and for the syncs of the file it makes). The
// writer no longer checkpoints itself. Only for a database in a file.
class WalCheckpointer {
public:
    WalCheckpointer(SqliteDb& writer, const std::string& path, int pages = 4000);
    ~WalCheckpointer();  // runs a last checkpoint
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;
    // Checkpoints run so far (passive ones that copied what they could).
    int64_t Runs() const;

private:
    static int OnCommit(void* self, sqlite3* db, const char* name, int pages);
    void Work();
    SqliteDb& FWriter;
    SqliteDb FDb;
    const int FPages;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    bool FDue = false, FStop = false;
    int64_t FRuns = 0;
    std::thread FThread;
};

// Notes, while it lives, the texts of the statements this thread runs and the virtual-machine
// steps they take (what their query plans cost), on any connection: for checking a request's
// plans and cost.
class StatementRecorder {
public:
    StatementRecorder();
    ~StatementRecorder();
    StatementRecorder(const StatementRecorder&) = delete;
    StatementRecorder& operator=(const StatementRecorder&) = delete;
    const std::set<std::string>& Texts() const { return FTexts; }
    int64_t Steps() const { return FSteps; }

private:
    friend class Statement;
    StatementRecorder* FOuter;
    std::set<std::string> FTexts;
    int64_t FSteps = 0;
};

class Transaction {
public:
    explicit Transaction(SqliteDb& db);
    ~Transaction();
    void Commit();

private:
    SqliteDb& FDb;
    bool FSavepoint;  // inside an outer transaction
    bool FDone = false;
};

}  // namespace cvp::standin
