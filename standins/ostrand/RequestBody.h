#pragma once
// Reading of request bodies the stand-in receives, free of the HTTP library: JSON within a
// nesting limit and a bound on the tree built from it, url-encoded forms and the file part of
// a multipart/form-data body; and the server's budget for the memory of bodies in flight.
#include "standins/ostrand/OstrandStore.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace cvp::standin {

// The memory that the bodies of requests in flight may take, for the server as a whole: their
// bytes as they arrive and inflate, and what is built from them.
class BodyBudget {
public:
    explicit BodyBudget(size_t limit) : FLimit(limit) {}
    size_t Limit() const { return FLimit; }
    size_t InUse() const { return FInUse.load(); }
    size_t Peak() const { return FPeak.load(); }  // the most in use at once since the start
    bool TryTake(size_t bytes);
    void Give(size_t bytes);
    // A large request has ended: what the allocator still keeps goes back to the system once
    // the bodies in flight are small again.
    void LargeRequestEnded();

private:
    const size_t FLimit;
    std::atomic<size_t> FInUse{0}, FPeak{0};
    std::atomic<bool> FTrimDue{false};
    friend class BodyLease;
};

// One request's share of a budget (none: counted only), given back when the request ends,
// together with the memory the allocator kept for a large one. A request reserves at its
// start what it may come to need, so that it is refused at once (and costs nothing) rather
// than part-way through, holding memory others wait for.
class BodyLease {
public:
    explicit BodyLease(BodyBudget* budget) : FBudget(budget) {}
    ~BodyLease();
    BodyLease(const BodyLease&) = delete;
    BodyLease& operator=(const BodyLease&) = delete;

    // Takes bytes from the budget ahead of their use: RequestError 503 when the budget is
    // spent for the moment (the request may be sent again), 413 when this request alone
    // would pass it.
    void Reserve(size_t bytes);
    // Gives back what is reserved beyond what is in use and bytes more.
    void Shrink(size_t bytes);
    // Counts bytes in use, from the reservation first, then from the budget as Reserve does.
    void Take(size_t bytes);
    void Give(size_t bytes);
    size_t InUse() const { return FUsed; }

private:
    BodyBudget* FBudget;
    size_t FReserved = 0, FUsed = 0, FPeak = 0;
};

// What parsing a JSON body of so many bytes reserves at its start: the parser's string buffer
// and the tree of a body of plain values; a denser tree takes more as it grows (ParseJsonBody).
size_t JsonParseNeed(size_t bodyBytes);

// The refusal of a request while the budget is spent: 503, to be sent again later.
RequestError BudgetSpent();

// What a JSON body may build beyond its own bytes: twice their number and 16 MiB.
size_t JsonTreeAllowance(size_t bodyBytes);

// Parses a JSON body; a body that is not JSON or nests arrays and objects deeper than
// maxDepth levels is refused with RequestError 400, before anything is built from it. The
// tree is built value by value and its memory counted (to the lease, when one is given): a
// tree that would take more than JsonTreeAllowance is refused with 413 as soon as it does.
Json ParseJsonBody(std::string_view text, int maxDepth, BodyLease* lease = nullptr);

// The fields of an application/x-www-form-urlencoded body ('+' and %XX decoded); the first
// of repeated names wins; false when an escape is malformed.
bool ParseForm(std::string_view text, std::map<std::string, std::string>& fields);

// The value of key= in a header line such as: form-data; filename="a.txt"
std::string HeaderParam(const std::string& line, const std::string& key);

struct FilePart {
    std::string Name;
    std::string_view Data;  // within the body
};

// The first part of a multipart/form-data body that carries a file name; its data is not copied.
std::optional<FilePart> ParseMultipart(std::string_view body, const std::string& boundary);

}  // namespace cvp::standin
