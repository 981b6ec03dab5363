#pragma once
// Small models for the stand-in's tests: a room with a pump (a box) and a pipe (a cylinder
// with its axis), and a floor polygon.
#include "standins/k3mb/K3mbStore.h"

namespace cvp::test {

inline k3mb::TStoreFile RoomFile() {
    k3mb::TStoreFile f;
    k3mb::TNode room;
    room.Id = 100;
    room.Attributes = {{"CLASS", "ROOM"}, {"NAME", "Насосная"}};
    room.Polygons.push_back({0.0, {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}});
    k3mb::TNode pump;
    pump.Id = 101;
    pump.Parent = 100;
    pump.Attributes = {{"CLASS", "PumpEquipment"}, {"NAME", "Насос ГЦН-1"}};
    pump.Meshes.push_back(k3mb::BoxMesh({500, 500, 0}, {1500, 1300, 900}));
    k3mb::TNode pipe;
    pipe.Id = 102;
    pipe.Parent = 100;
    pipe.Attributes = {{"CLASS", "Pipeline"}};
    pipe.Meshes.push_back(k3mb::CylinderMesh({2000, 2500, 500}, {3800, 2500, 500}, 54, 12));
    pipe.Axes.push_back({{2000, 2500, 500}, {3800, 2500, 500}});
    f.Nodes = {room, pump, pipe};
    return f;
}

}  // namespace cvp::test
