/*
 * Keeps a list of named text values and replaces the "$(name)" references in them on reading, so a
 * stored value stays as it was written. Lookups go through Find, a linear search on upper-cased
 * names; GetVar and UpdateVar both pass their text to the recursive Expand.
 */
#include "engine/app/application/AppVariables.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <vector>

namespace cvp {

namespace {

// The pointer goes into the vector's storage, so adding or deleting a variable can make it stale.
TCFGVar* Find(TCFGVars& vars, const std::string& name) {
    const std::string key = utf8::Upper(name);
    for (TCFGVar& v : vars)
        if (utf8::Upper(v.Name) == key) return &v;
    return nullptr;
}

std::string Expand(const TCFGVars& vars, std::string text, std::vector<std::string>& active) {
    // Text before floor holds nothing that can still be replaced.
    std::size_t floor = 0;
    while (true) {
        const std::size_t p = text.find("$(", floor);
        if (p == std::string::npos) return text;
        const std::size_t close = text.find(')', p + 2);
        if (close == std::string::npos || close - (p + 2) > MaxVarNameLength) return text;
        const std::string name = text.substr(p + 2, close - (p + 2));
        const std::string key = utf8::Upper(name);
        // active holds the names being expanded, outermost first. With A = "x$(B)" and B = "$(A)",
        // GetVar of A expands B, meets A again and stops, giving "x$(A)".
        if (std::find(active.begin(), active.end(), key) != active.end()) return text;
        // Stays empty for an unknown name, so "a$(X)b" becomes "ab".
        std::string value;
        if (const TCFGVar* v = FindVar(vars, name)) {
            active.push_back(key);
            value = Expand(vars, v->Def, active);
            active.pop_back();
        }
        std::string tail = text.substr(close + 1);
        if (tail.size() > MaxVarTailLength) tail.resize(MaxVarTailLength);
        // The search starts over from floor, so floor must move past a value that kept a
        // reference: with A = "$(A)", UpdateVar of "$(A)" would otherwise put the same text back
        // forever.
        text = text.substr(0, p) + value + tail;
        // A value left with a reference (a cycle or an unclosed one) is not read again.
        if (value.find("$(") != std::string::npos) floor = p + value.size();
    }
}

}  // namespace

void AddVar(TCFGVars& vars, const std::string& VarName, const std::string& AppName, const std::string& VarValue,
            bool setFlags, bool ReadOnly, bool notDeletable) {
    TCFGVar* v = Find(vars, VarName);
    if (!v) {
        vars.push_back(TCFGVar{VarName, {}, {}, false, false});
        v = &vars.back();
    }
    v->Def = VarValue;
    v->AppName = AppName;
    if (setFlags) {
        v->ReadOnly = ReadOnly;
        v->notDeletable = notDeletable;
    }
}

const TCFGVar* FindVar(const TCFGVars& vars, const std::string& VarName) {
    return Find(const_cast<TCFGVars&>(vars), VarName);
}

std::string GetVar(const TCFGVars& vars, const std::string& VarName) {
    const TCFGVar* v = FindVar(vars, VarName);
    if (!v) return {};
    // The variable's own name counts as active from the start, so a direct reference to itself is
    // left as text.
    std::vector<std::string> active{utf8::Upper(VarName)};
    return Expand(vars, v->Def, active);
}

std::string UpdateVar(const TCFGVars& vars, const std::string& s) {
    std::vector<std::string> active;
    return Expand(vars, s, active);
}

void RenameVar(TCFGVars& vars, const std::string& VarName) {
    if (TCFGVar* v = Find(vars, VarName)) v->Name = VarName;
}

void DeleteVar(TCFGVars& vars, const std::string& VarName) {
    if (TCFGVar* v = Find(vars, VarName)) vars.erase(vars.begin() + (v - vars.data()));
}

}  // namespace cvp
