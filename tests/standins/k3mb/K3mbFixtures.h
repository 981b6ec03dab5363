#pragma once
// Small models for the stand-in's tests: a room with a pump (a box) and a pipe (a cylinder
// with its axis), and a floor polygon; a chain of nodes.
#include "standins/k3mb/K3mbStore.h"

#include <string>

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

// A chain of nodes 1..depth, each the child of the one before, each with a small box.
inline k3mb::TStoreFile ChainFile(int depth) {
    k3mb::TStoreFile f;
    for (int i = 1; i <= depth; ++i) {
        k3mb::TNode n;
        n.Id = i;
        n.Parent = i - 1;
        n.Attributes = {{"CLASS", "Level"}, {"NAME", "Звено " + std::to_string(i)}};
        n.Meshes.push_back(k3mb::BoxMesh({10.0 * i, 0, 0}, {10.0 * i + 5, 5, 5}));
        f.Nodes.push_back(std::move(n));
    }
    return f;
}

}  // namespace cvp::test
