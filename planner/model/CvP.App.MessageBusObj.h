#pragma once
// The messages the planner's frames exchange over the message bus; each is a type of its own.
namespace cvp {

class TQsObject;
class TCvPObject;

// A request for the room of the current context; a subscriber that knows it fills `TKRoom`.
// Sent as a modifiable value, so the sender reads the answer after the send.
class TMBRoom {
public:
    TQsObject* TKRoom() const { return FTKRoom; }
    void SetTKRoom(TQsObject* value) { FTKRoom = value; }

private:
    TQsObject* FTKRoom = nullptr;
};

// The project tree is to be rebuilt at the node of `Obj` (null: without a particular node).
struct TProjectTreeRefresh {
    TCvPObject* Obj = nullptr;
    static TProjectTreeRefresh Create(TCvPObject* Obj) { return TProjectTreeRefresh{Obj}; }
};

// The project model is about to be freed (a reload, another project, a disconnection): whoever
// holds its objects (TK variants, their tables and rows, rooms) lets them go now. Sent on the UI
// thread while the model is still whole.
struct TCvPProjectRelease {};

// The ready status of a chapter has just been changed.
struct TCvPChapterReady {
    TCvPObject* Chapter = nullptr;
    static TCvPChapterReady Create(TCvPObject* Chapter) { return TCvPChapterReady{Chapter}; }
};

// An automatic distribution of elements is starting.
struct TCvPFlowFillStart {};

// The systems page of the flow-model settings was opened for the first time.
struct TCvPVisualizeSystemTypes {};

}  // namespace cvp
