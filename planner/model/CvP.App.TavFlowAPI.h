#pragma once
// Two small wrappers over information-system objects that the element tables, flow fill and the
// TK-variant dialogs use without knowing the data scheme: `ITavFlow` over the object of a TK
// variant (its row objects) and `ITavRoom` over the object of a room (its TK variants). Both hold
// the object from the client's store, looked up by GUID; an unknown GUID gives a wrapper around
// nothing whose operations fail on first use. UI thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TQsObject;

class ITavFlow {
public:
    virtual ~ITavFlow() = default;
    // The facility room of the TK variant: the `site` of the first room solution above it, or null.
    virtual TQsObject* FindRoom() = 0;
    virtual TQsObject* Flow() = 0;
    // The TK variant's row objects as the server holds them now (read anew).
    virtual std::vector<TQsObject*> RowObjects() = 0;
    // Removes those row objects from the TK variant (one request per row, concurrently); the rows
    // whose removal failed stay and are named in the `EQsPartialWrite` that follows.
    virtual void DeleteRows(const std::vector<TQsObject*>& ARows) = 0;
    // A new, still local row object for the caller to fill.
    virtual TQsObject* AddRow() = 0;
    // Creates the filled row object on the server and returns the created object.
    virtual TQsObject* CommitRow() = 0;
    // A new local row object that the caller owns and fills, for CommitMadeRow.
    virtual std::unique_ptr<TQsObject> MakeRow() = 0;
    // Creates such a filled row object on the server after the variant's rows; the created
    // object, null when the server did not create it.
    virtual TQsObject* CommitMadeRow(TQsObject* ARow) = 0;
};

class TTavFlowProperties {
public:
    const std::string& Name() const { return FName; }
    void SetName(std::string value) { FName = std::move(value); }
    const std::string& SectionID() const { return FSectionID; }
    void SetSectionID(std::string value) { FSectionID = std::move(value); }
    std::vector<std::string> Base;

private:
    std::string FName;
    std::string FSectionID;
};

class ITavRoom {
public:
    virtual ~ITavRoom() = default;
    // The room's TK variants by name (letter case counts), built on the first call.
    virtual const std::map<std::string, TQsObject*>& GetFlows() = 0;
    virtual TQsObject* Obj() = 0;
    // Adds a TK variant of that name below the room's waste-stream stage folder, making the folders
    // that are missing; null when the server prepares nothing.
    virtual TQsObject* AddFlow(const TTavFlowProperties& AProperties) = 0;
};

class TTavFlow : public ITavFlow {
public:
    explicit TTavFlow(const std::string& AID);
    static std::shared_ptr<ITavFlow> Create(const std::string& AID) { return std::make_shared<TTavFlow>(AID); }

    TQsObject* FindRoom() override;
    TQsObject* Flow() override { return FFlow; }
    std::vector<TQsObject*> RowObjects() override;
    void DeleteRows(const std::vector<TQsObject*>& ARows) override;
    TQsObject* AddRow() override;
    TQsObject* CommitRow() override;
    std::unique_ptr<TQsObject> MakeRow() override;
    TQsObject* CommitMadeRow(TQsObject* ARow) override;

private:
    TQsObject* FFlow;
};

class TTavRoom : public ITavRoom {
public:
    explicit TTavRoom(const std::string& AID);
    static std::shared_ptr<ITavRoom> Create(const std::string& AID) { return std::make_shared<TTavRoom>(AID); }

    const std::map<std::string, TQsObject*>& GetFlows() override;
    TQsObject* Obj() override { return FRoom; }
    TQsObject* AddFlow(const TTavFlowProperties& AProperties) override;

private:
    TQsObject* FRoom;
    std::unique_ptr<std::map<std::string, TQsObject*>> FFlows;
};

}  // namespace cvp
