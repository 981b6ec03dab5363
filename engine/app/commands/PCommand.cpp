/*
 * Builds command definitions and shortcuts, and turns a definition into a command object ready to
 * run. A definition made by the factories here holds the texts and parameter words; its lines and
 * their descriptions are worked out from these on request. A command receives copies of the
 * definition's values, so later edits to the definition do not reach a command already created.
 * Word comparisons ignore case by upper-casing both sides.
 */
#include "engine/app/commands/PCommand.h"

#include "platform/Utf8.h"

namespace cvp {

namespace {

bool StartsWithText(const std::string& s, const std::string& prefix) {
    return utf8::Upper(s).starts_with(utf8::Upper(prefix));
}

}  // namespace

// Codes above 0xFF lose their high byte, which keeps the modifier bits free: key 0x41 with Shift
// and Ctrl gives 0x6041.
std::uint16_t KeyShortCutValue(std::uint16_t key, TShiftState shift) {
    std::uint16_t v = key & 0xFF;
    if (shift.Contains(ssShift)) v |= scShift;
    if (shift.Contains(ssCtrl)) v |= scCtrl;
    if (shift.Contains(ssAlt)) v |= scAlt;
    return v;
}

TAppShortCut TAppShortCut::Create(std::uint16_t sc, std::string cmnd, std::string desc) {
    TAppShortCut s;
    s.SCData = sc;
    s.Command = std::move(cmnd);
    s.Description = std::move(desc);
    return s;
}

TAppShortCut TAppShortCut::CreateMouseSC(TShiftState sc, std::string cmnd, std::string desc) {
    // The mask goes in unconverted, not as a key value: Ctrl with the left button is bits 2 and 3,
    // so SCData is 12.
    TAppShortCut s = Create(sc.Mask, std::move(cmnd), std::move(desc));
    s.OnButtonDown = true;
    return s;
}

// --- TCommandDef ---------------------------------------------------------------------------------------

std::unique_ptr<TCommandDef> TCommandDef::CreateActionDef(std::string cname, std::string ccat, std::string cdesc,
                                                          bool file_req) {
    auto cd = std::make_unique<TCommandDef>();
    cd->Name = std::move(cname);
    cd->Category = std::move(ccat);
    cd->Description = std::move(cdesc);
    cd->FileRequired = file_req;
    return cd;
}

std::unique_ptr<TCommandDef> TCommandDef::CreateCommandDef(const TPLCommandClass* cclass, std::string cname,
                                                           std::string ccat, std::string cdesc, bool file_req) {
    auto cd = CreateActionDef(std::move(cname), std::move(ccat), std::move(cdesc), file_req);
    cd->CmdClass = cclass;
    return cd;
}

std::string TCommandDef::GetCommandDescription(const std::string& cstr) const {
    if (Parameters.empty()) return Description;
    const TParameterDef& p = Parameters[0];
    // Matching the start lets further words follow the value; a value without a description of its
    // own falls through to the general one.
    for (std::size_t i = 0; i < p.Descriptions.size() && i < p.Values.size(); ++i)
        if (StartsWithText(cstr, Name + " " + p.Values[i])) return p.Descriptions[i];
    return Description;
}

// Discards what descr held and keeps both lists in step, index for index. Values A, B and then X,
// Y give seven lines: the bare name, A, B, A X, A Y, B X, B Y.
TStringArray TCommandDef::GetAllCommands(TStringArray& descr) const {
    TStringArray lines{Name};
    descr = {Description};
    if (Parameters.empty()) return lines;
    const TParameterDef& first = Parameters[0];
    auto describe = [&](std::size_t i) { return i < first.Descriptions.size() ? first.Descriptions[i] : Description; };
    for (std::size_t i = 0; i < first.Values.size(); ++i) {
        lines.push_back(Name + " " + first.Values[i]);
        descr.push_back(describe(i));
    }
    if (Parameters.size() >= 2)
        for (std::size_t i = 0; i < first.Values.size(); ++i)
            for (const std::string& v2 : Parameters[1].Values) {
                lines.push_back(Name + " " + first.Values[i] + " " + v2);
                descr.push_back(describe(i));
            }
    return lines;
}

// The base leaves err_msg untouched, even when it answers false.
bool TCommandDef::IsCommandEnabled(const std::string&, std::string&) { return Enabled; }

// --- TPLCommand ----------------------------------------------------------------------------------------

TPLCommand::TPLCommand() = default;
TPLCommand::~TPLCommand() = default;

std::unique_ptr<TPLCommand> TPLCommand::CreateFromDef(const TCommandDef& CD, const std::string& SubCommand) {
    if (!CD.CmdClass || !CD.CmdClass->Create) return nullptr;
    std::unique_ptr<TPLCommand> c = CD.CmdClass->Create();
    c->AssignFromDef(CD);
    // Must follow AssignFromDef, which would overwrite the parameter's description with the
    // general one.
    c->UpdateDescription(CD, SubCommand);
    c->UFClass = CD.DFClass;
    c->FModule = CD.ModuleCode;
    return c;
}

void TPLCommand::AssignFromDef(const TCommandDef& CD) {
    FName = CD.Name;
    FDescription = CD.Description;
    FCategory = CD.Category;
    FID = CD.ID;
}

void TPLCommand::UpdateDescription(const TCommandDef& CD, const std::string& SubCommand) {
    if (SubCommand.empty() || CD.Parameters.empty()) return;
    const TParameterDef& p = CD.Parameters[0];
    for (std::size_t i = 0; i < p.Values.size() && i < p.Descriptions.size(); ++i)
        if (utf8::Upper(p.Values[i]) == utf8::Upper(SubCommand)) {
            FDescription = p.Descriptions[i];
            return;
        }
}

}  // namespace cvp
