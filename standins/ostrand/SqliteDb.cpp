#include "standins/ostrand/SqliteDb.h"

#include <sqlite3.h>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace cvp::standin {

namespace {

// SQLite's memory: the blocks of its page caches (a page with its records) come from mappings
// of their own, other blocks from malloc. Pages live long and requests' blocks briefly: sharing
// the allocator's arenas, a burst of requests left their freed blocks between the pages of the
// caches grown beside them, where trimming cannot give them back.
// Each block carries an 8-byte tag before it: the chunk of a page block, or the size of a block
// from malloc (the low bit set).
namespace pagemem {

constexpr size_t kTag = 8;
constexpr size_t kChunk = size_t(1) << 20;
constexpr int kPageMin = 4096, kPageMax = 4096 + 1024;  // the page blocks of 4 KiB pages

struct Pool;
struct Chunk {
    Pool* Owner;
    Chunk *Prev, *Next;  // the pool's chunks with free slots
    void* Free = nullptr;
    size_t Used = 0;
};

struct Pool {
    size_t Slot = 0;  // bytes of a slot with its tag
    size_t PerChunk = 0;
    Chunk* WithRoom = nullptr;
    std::mutex Lock;
};

size_t Round(size_t n, size_t to) { return (n + to - 1) / to * to; }

// a pool for each 64 bytes of slot size the page blocks may take
constexpr size_t kClass = 64;
constexpr size_t kFirstSlot = (kPageMin + 1 + kTag + kClass - 1) / kClass * kClass;
constexpr size_t kPools = (kPageMax + kTag + kClass - 1) / kClass * kClass / kClass - kFirstSlot / kClass + 1;

Pool& PoolFor(size_t bytes) {
    static struct Pools {
        Pools() {
            for (size_t i = 0; i < kPools; ++i) {
                All[i].Slot = kFirstSlot + i * kClass;
                All[i].PerChunk = (kChunk - Round(sizeof(Chunk), 16)) / All[i].Slot;
            }
        }
        std::array<Pool, kPools> All;
    } pools;
    return pools.All[(Round(bytes + kTag, kClass) - kFirstSlot) / kClass];
}

void Unlink(Pool& p, Chunk* c) {
    if (c->Prev) c->Prev->Next = c->Next;
    if (c->Next) c->Next->Prev = c->Prev;
    if (p.WithRoom == c) p.WithRoom = c->Next;
    c->Prev = c->Next = nullptr;
}

void Link(Pool& p, Chunk* c) {
    c->Prev = nullptr;
    c->Next = p.WithRoom;
    if (p.WithRoom) p.WithRoom->Prev = c;
    p.WithRoom = c;
}

void* TakeSlot(Pool& p) {
    std::lock_guard lock(p.Lock);
    Chunk* c = p.WithRoom;
    if (!c) {
        void* m = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) return nullptr;
        c = new (m) Chunk{&p, nullptr, nullptr};
        char* first = static_cast<char*>(m) + Round(sizeof(Chunk), 16);
        for (size_t i = p.PerChunk; i-- > 0;) {
            void* slot = first + i * p.Slot;
            *static_cast<void**>(slot) = c->Free;
            c->Free = slot;
        }
        Link(p, c);
    }
    void* slot = c->Free;
    c->Free = *static_cast<void**>(slot);
    if (++c->Used == p.PerChunk) Unlink(p, c);
    *static_cast<Chunk**>(slot) = c;
    return static_cast<char*>(slot) + kTag;
}

void GiveSlot(Chunk* c, void* slot) {
    Pool& p = *c->Owner;
    std::lock_guard lock(p.Lock);
    if (c->Used-- == p.PerChunk) Link(p, c);
    *static_cast<void**>(slot) = c->Free;
    c->Free = slot;
    // an empty chunk goes back to the system unless it is the only one with room
    if (c->Used == 0 && (p.WithRoom != c || c->Next)) {
        Unlink(p, c);
        munmap(c, kChunk);
    }
}

uint64_t TagOf(void* p) {
    uint64_t tag;
    std::memcpy(&tag, static_cast<char*>(p) - kTag, kTag);
    return tag;
}

void* Malloc(int n) {
    const size_t bytes = static_cast<size_t>(std::max(n, 1));
    if (n > kPageMin && n <= kPageMax) return TakeSlot(PoolFor(bytes));
    auto* base = static_cast<char*>(std::malloc(bytes + kTag));
    if (!base) return nullptr;
    const uint64_t tag = (uint64_t(bytes) << 1) | 1;
    std::memcpy(base, &tag, kTag);
    return base + kTag;
}

void Free(void* p) {
    if (!p) return;
    const uint64_t tag = TagOf(p);
    if (tag & 1)
        std::free(static_cast<char*>(p) - kTag);
    else
        GiveSlot(reinterpret_cast<Chunk*>(tag), static_cast<char*>(p) - kTag);
}

int Size(void* p) {
    if (!p) return 0;
    const uint64_t tag = TagOf(p);
    if (tag & 1) return static_cast<int>(tag >> 1);
    return static_cast<int>(reinterpret_cast<Chunk*>(tag)->Owner->Slot - kTag);
}

void* Realloc(void* p, int n) {
    if (!p) return Malloc(n);
    const uint64_t tag = TagOf(p);
    const bool fromMalloc = tag & 1;
    const bool toPool = n > kPageMin && n <= kPageMax;
    if (fromMalloc && !toPool) {
        const size_t bytes = static_cast<size_t>(std::max(n, 1));
        auto* base = static_cast<char*>(std::realloc(static_cast<char*>(p) - kTag, bytes + kTag));
        if (!base) return nullptr;
        const uint64_t grown = (uint64_t(bytes) << 1) | 1;
        std::memcpy(base, &grown, kTag);
        return base + kTag;
    }
    void* q = Malloc(n);
    if (!q) return nullptr;
    std::memcpy(q, p, static_cast<size_t>(std::min(Size(p), n)));
    Free(p);
    return q;
}

int Roundup(int n) { return static_cast<int>(Round(static_cast<size_t>(n), 8)); }
int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

const sqlite3_mem_methods kMethods = {Malloc, Free, Realloc, Size, Roundup, Init, Shutdown, nullptr};

}  // namespace pagemem

}  // namespace

SqliteDb::SqliteDb(const std::string& path, bool readOnly, int64_t cacheKiB) {
    // connections on several threads: no global lock around every allocation for statistics
    static std::once_flag configured;
    std::call_once(configured, [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_config(SQLITE_CONFIG_MALLOC, &pagemem::kMethods);
    });
    int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX
                         : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr) != SQLITE_OK) {
        std::string msg = FDb ? sqlite3_errmsg(FDb) : "out of memory";
        sqlite3_close(FDb);
        FDb = nullptr;
        throw SqliteError("cannot open database " + path + ": " + msg);
    }
    sqlite3_busy_timeout(FDb, 5000);
    // pages read once stay at hand in a larger cache; the file is not mapped: a file that grows
    // with every change would be mapped anew by each reading connection at its next read
    Exec("PRAGMA cache_size = -" + std::to_string(cacheKiB));
    Exec("PRAGMA mmap_size = 0");
    if (readOnly) return;
    Exec("PRAGMA foreign_keys = ON");
    Exec("PRAGMA journal_mode = WAL");
    Exec("PRAGMA synchronous = NORMAL");
    // a write inside a batch runs in a savepoint, whose journal of the pages it changes went to
    // a file of its own (created and removed each time) once it outgrew 64 KiB
    Exec("PRAGMA temp_store = MEMORY");
}

SqliteDb::~SqliteDb() {
    for (auto& [sql, stmts] : FCache)
        for (sqlite3_stmt* st : stmts) sqlite3_finalize(st);
    sqlite3_close(FDb);
}

sqlite3_stmt* SqliteDb::Take(const std::string& sql) {
    auto it = FCache.find(sql);
    if (it != FCache.end() && !it->second.empty()) {
        sqlite3_stmt* st = it->second.back();
        it->second.pop_back();
        return st;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(FDb, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
        SQLITE_OK)
        Fail("cannot prepare statement");
    return st;
}

void SqliteDb::Give(const std::string& sql, sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    FCache[sql].push_back(stmt);
}

void SqliteDb::Exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw SqliteError("SQL failed: " + msg);
    }
}

namespace {
// What the cache keeps beside each page's bytes: the b-tree's and the pager's records of it and
// the cache's own, as the cache counts them (CacheUsed) and a little over.
constexpr size_t kPageRecord = 320;
}  // namespace

void SqliteDb::LimitCache(size_t bytes) {
    size_t page = 4096;
    {
        Statement st(*this, "PRAGMA page_size");
        if (st.Step()) page = static_cast<size_t>(st.Int(0));
    }
    Exec("PRAGMA cache_size = " + std::to_string(std::max<size_t>(bytes / (page + kPageRecord), 16)));
}

SqliteDb::CacheBound::CacheBound(SqliteDb& db, size_t bytes) : FDb(db) {
    {
        Statement st(FDb, "PRAGMA cache_size");
        if (st.Step()) FSaved = st.Int(0);
    }
    FDb.LimitCache(bytes);
}

SqliteDb::CacheBound::~CacheBound() {
    try {
        FDb.Exec("PRAGMA cache_size = " + std::to_string(FSaved));
    } catch (...) {}
}

size_t SqliteDb::CacheUsed() const {
    int used = 0, highest = 0;
    sqlite3_db_status(FDb, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return static_cast<size_t>(used);
}

int64_t SqliteDb::Changes() const { return sqlite3_changes(FDb); }

int64_t SqliteDb::LastRowId() const { return sqlite3_last_insert_rowid(FDb); }

void SqliteDb::WriteBlob(const char* table, const char* column, int64_t rowid, std::string_view bytes) {
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(FDb, "main", table, column, rowid, 1, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        Fail(std::string("cannot open the blob ") + table + "." + column);
    }
    constexpr size_t kPiece = 1u << 20;
    for (size_t at = 0; at < bytes.size(); at += kPiece) {
        const size_t n = std::min(kPiece, bytes.size() - at);
        if (sqlite3_blob_write(blob, bytes.data() + at, static_cast<int>(n), static_cast<int>(at)) != SQLITE_OK) {
            std::string error = sqlite3_errmsg(FDb);
            sqlite3_blob_close(blob);
            throw SqliteError(std::string("cannot write the blob ") + table + "." + column + ": " + error);
        }
    }
    if (sqlite3_blob_close(blob) != SQLITE_OK) Fail(std::string("cannot write the blob ") + table + "." + column);
}

void SqliteDb::Fail(const std::string& what) const { throw SqliteError(what + ": " + sqlite3_errmsg(FDb)); }

namespace {
thread_local StatementRecorder* tRecorder = nullptr;
}

StatementRecorder::StatementRecorder() : FOuter(tRecorder) { tRecorder = this; }

StatementRecorder::~StatementRecorder() { tRecorder = FOuter; }

Statement::Statement(SqliteDb& db, const std::string& sql) : FDb(db), FSql(sql), FStmt(db.Take(sql)) {
    if (tRecorder) {
        tRecorder->FTexts.insert(FSql);
        sqlite3_stmt_status(FStmt, SQLITE_STMTSTATUS_VM_STEP, 1);
    }
}

Statement::~Statement() {
    if (tRecorder) tRecorder->FSteps += sqlite3_stmt_status(FStmt, SQLITE_STMTSTATUS_VM_STEP, 0);
    FDb.Give(FSql, FStmt);
}

Statement& Statement::Bind(int index, const std::string& value) {
    if (sqlite3_bind_text(FStmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        FDb.Fail("cannot bind text");
    return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
    if (sqlite3_bind_int64(FStmt, index, value) != SQLITE_OK) FDb.Fail("cannot bind integer");
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (sqlite3_bind_null(FStmt, index) != SQLITE_OK) FDb.Fail("cannot bind null");
    return *this;
}

Statement& Statement::BindBlob(int index, const std::string& bytes) {
    if (sqlite3_bind_blob64(FStmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        FDb.Fail("cannot bind blob");
    return *this;
}

Statement& Statement::BindZeroBlob(int index, size_t bytes) {
    if (sqlite3_bind_zeroblob64(FStmt, index, bytes) != SQLITE_OK) FDb.Fail("cannot bind a zero blob");
    return *this;
}

Statement& Statement::BindOptional(int index, const std::optional<std::string>& value) {
    return value ? Bind(index, *value) : BindNull(index);
}

bool Statement::Step() {
    int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    FDb.Fail("statement failed");
}

void Statement::Run() {
    while (Step()) {}
}

void Statement::Reset() {
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
}

std::string Statement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(FStmt, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(FStmt, column)));
}

std::optional<std::string> Statement::OptionalText(int column) const {
    if (IsNull(column)) return std::nullopt;
    return Text(column);
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(FStmt, column); }

bool Statement::IsNull(int column) const { return sqlite3_column_type(FStmt, column) == SQLITE_NULL; }

std::string Statement::Blob(int column) const {
    const void* data = sqlite3_column_blob(FStmt, column);
    if (!data) return {};
    return std::string(static_cast<const char*>(data), static_cast<size_t>(sqlite3_column_bytes(FStmt, column)));
}

Transaction::Transaction(SqliteDb& db) : FDb(db), FSavepoint(db.InOuter()) {
    FDb.Exec(FSavepoint ? "SAVEPOINT tx" : "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!FDone) {
        try {
            FDb.Exec(FSavepoint ? "ROLLBACK TO tx; RELEASE tx" : "ROLLBACK");
        } catch (...) {}
    }
}

void Transaction::Commit() {
    FDb.Exec(FSavepoint ? "RELEASE tx" : "COMMIT");
    FDone = true;
}

void SqliteDb::BeginOuter() {
    Exec("BEGIN IMMEDIATE");
    FInOuter = true;
}

void SqliteDb::CommitOuter() {
    FInOuter = false;
    Exec("COMMIT");
}

bool SqliteDb::AutoCommit() const { return sqlite3_get_autocommit(FDb) != 0; }

WalCheckpointer::WalCheckpointer(SqliteDb& writer, const std::string& path, int pages)
    : FWriter(writer), FDb(path, false, 1024), FPages(pages) {
    sqlite3_wal_hook(FWriter.Handle(), &WalCheckpointer::OnCommit, this);  // in place of the automatic one
    FThread = std::thread([this] { Work(); });
}

WalCheckpointer::~WalCheckpointer() {
    sqlite3_wal_hook(FWriter.Handle(), nullptr, nullptr);
    {
        std::lock_guard lock(FLock);
        FStop = true;
    }
    FWake.notify_one();
    FThread.join();
    sqlite3_wal_checkpoint_v2(FDb.Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

int64_t WalCheckpointer::Runs() const {
    std::lock_guard lock(FLock);
    return FRuns;
}

// Called by the writer after each commit, with the pages the log holds.
int WalCheckpointer::OnCommit(void* self, sqlite3*, const char*, int pages) {
    auto* checkpointer = static_cast<WalCheckpointer*>(self);
    if (pages < checkpointer->FPages) return SQLITE_OK;
    {
        std::lock_guard lock(checkpointer->FLock);
        checkpointer->FDue = true;
    }
    checkpointer->FWake.notify_one();
    return SQLITE_OK;
}

void WalCheckpointer::Work() {
    std::unique_lock lock(FLock);
    for (;;) {
        FWake.wait(lock, [&] { return FDue || FStop; });
        if (FStop) return;
        FDue = false;
        lock.unlock();
        // busy (another checkpoint) or partly done (a reader on an old snapshot): the next
        // commit over the mark asks again
        sqlite3_wal_checkpoint_v2(FDb.Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        ++FRuns;
    }
}

}  // namespace cvp::standin
