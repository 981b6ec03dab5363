/*
 * Finds text elements by pattern and text style and replaces the matched text, driven by a form
 * and by a command that picks a single element. The form copies its fields into
 * TFindReplaceCommand, whose Find compiles the pattern, gathers candidates and collects the
 * matching texts in EList. EndSearching then tells the form to show the count, and the form's
 * steps address the hits by numbers from 1, one above their index in EList. Replace reuses the
 * pattern of the last Find, so a search must come before it. The form lives in a static slot that
 * the command fills on construction and empties on destruction.
 */
#include "engine/commands/view/FindReplaceCommand.h"

// Must stand before the include: it maps the generic pcre2_ names to the 8-bit library, which
// takes the UTF-8 bytes of std::string as they are.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLText.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/annotation/TxtStyle.h"
#include "engine/app/application/ElementsManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "engine/cells/PLTable.h"
#include "engine/cells/PLTableCell.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/elements/PLComplexElement.h"
#include "infrastructure/uloc.h"

#include <algorithm>
#include <cmath>

namespace cvp {

namespace {

// Bounds on the work one match may do, so that a pattern typed by the user cannot hang the program.
constexpr std::uint32_t RegexMatchLimit = 1'000'000;
constexpr std::uint32_t RegexDepthLimit = 10'000;
constexpr const char* OperationName = "Редактирование текста";

// Owns the one form. It is null while no find command exists, and FindReplaceForm passes that null
// on to its callers.
std::unique_ptr<TFindReplaceForm>& FormSlot() {
    static std::unique_ptr<TFindReplaceForm> form;
    return form;
}

// Climbs to the outermost owner, the element that carries the file and ID used for saving; an
// element without an owner is returned itself, and null stays null.
TPLElement* TopOwner(TPLElement* e) {
    while (e && e->Owner()) e = e->Owner();
    return e;
}

// Null when there is no application, when no such command is running, or when the command under
// that name is of another class. The name must stay equal to the one given in
// RegisterFindReplaceCommands.
TFindReplaceCommand* RunningFindCommand() {
    TCADApplication* app = CADApplication();
    if (!app) return nullptr;
    TPLCommand* c = nullptr;
    if (!app->Listener().isCommandExist("FindOrReplace Text", c)) return nullptr;
    return dynamic_cast<TFindReplaceCommand*>(c);
}

}  // namespace

// A compiled pattern with its match data and limits.
class TFindReplaceCommand::TMatcher {
public:
    // On a bad pattern this fills the error and leaves all three pointers null, so Valid must be
    // checked before matching. The number in brackets is an offset in bytes, not letters: for the
    // pattern "аб(" the missing bracket is reported at 5, as each Cyrillic letter takes two bytes.
    TMatcher(const std::string& pattern, bool literal, bool caseless, std::string& error) {
        std::uint32_t options = PCRE2_UTF;
        // Plain text is compiled as a literal, so "a.b" finds only those three characters and not
        // "axb".
        if (literal) options |= PCRE2_LITERAL;
        if (caseless) options |= PCRE2_CASELESS;  // in UTF mode caseless matching folds every letter
        int code = 0;
        PCRE2_SIZE offset = 0;
        FCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &code, &offset,
                              nullptr);
        if (!FCode) {
            PCRE2_UCHAR buf[256];
            pcre2_get_error_message(code, buf, sizeof buf);
            error = std::string(reinterpret_cast<const char*>(buf)) + " (" + std::to_string(offset) + ")";
            return;
        }
        FContext = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(FContext, RegexMatchLimit);
        pcre2_set_depth_limit(FContext, RegexDepthLimit);
        FData = pcre2_match_data_create_from_pattern(FCode, nullptr);
    }
    // The pointers are tested because a failed compilation leaves them null. Copying is deleted
    // below, since two copies would free the same objects.
    ~TMatcher() {
        if (FData) pcre2_match_data_free(FData);
        if (FContext) pcre2_match_context_free(FContext);
        if (FCode) pcre2_code_free(FCode);
    }
    TMatcher(const TMatcher&) = delete;
    TMatcher& operator=(const TMatcher&) = delete;
    bool Valid() const { return FCode != nullptr; }

    // A match that is not empty; a limit reached counts as none.
    bool Matches(const std::string& s) const {
        // PCRE2_NOTEMPTY keeps a pattern such as "x*" from hitting every text with an empty match.
        // ReplaceAll passes the same option, so the two agree on what a match is.
        const int rc =
            pcre2_match(FCode, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), 0, PCRE2_NOTEMPTY, FData, FContext);
        return rc >= 0;
    }
    // Every match replaced; the text unchanged when the substitution fails.
    std::string ReplaceAll(const std::string& s, const std::string& replacement, bool literalReplacement) const {
        std::uint32_t options = PCRE2_SUBSTITUTE_GLOBAL | PCRE2_NOTEMPTY | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
        // With a literal replacement "$1" is inserted as typed; without it, "$1" stands for the
        // first group of the match.
        if (literalReplacement) options |= PCRE2_SUBSTITUTE_LITERAL;
        // The first guess suits a few replacements. For 50 letters "a" each replaced by "xyz" it
        // gives 50 + 3 + 16 = 69 bytes, too few; PCRE2 then reports the 151 needed, terminator
        // included, and the second attempt succeeds with a length of 150.
        std::string out(s.size() + replacement.size() + 16, '\0');
        for (int attempt = 0; attempt < 2; ++attempt) {
            PCRE2_SIZE len = out.size();
            const int rc = pcre2_substitute(FCode, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), 0, options, FData,
                                            FContext, reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                                            replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &len);
            if (rc >= 0) {
                out.resize(len);
                return out;
            }
            // Only a short buffer is worth a second attempt; another error, such as a match limit
            // reached, would come back again.
            if (rc != PCRE2_ERROR_NOMEMORY) return s;
            out.assign(len, '\0');
        }
        return s;
    }

private:
    pcre2_code* FCode = nullptr;
    pcre2_match_context* FContext = nullptr;
    pcre2_match_data* FData = nullptr;
};

// --- the command -------------------------------------------------------------------------------------

TFindReplaceCommand::TFindReplaceCommand() {
    // The slot is filled before the window is requested, so FindReplaceForm already returns the
    // form when the window is created.
    FPriority = cpLow;
    FormSlot() = std::make_unique<TFindReplaceForm>(*this);
    if (TCADApplication* app = CADApplication())
        if (IToolWindow* w = app->GetDialogForm("TFindReplaceForm", true)) w->Show();
    FormSlot()->FormUpdate();
}

// The form holds a reference to this command, so it goes first, while the command's members still
// exist.
TFindReplaceCommand::~TFindReplaceCommand() { FormSlot().reset(); }

// Searches the given element, or the candidates of the chosen scope when it is null. False means
// an empty search text or a pattern that does not compile; LastError is filled only in the second
// case, which is how FindClick knows when to warn.
bool TFindReplaceCommand::Find(TPLElement* se) {
    FError.clear();
    EList.clear();
    FRegEx.reset();
    bool ok = !FSearchText.empty();
    if (ok) {
        // Case matters here only for plain text: a regular expression is compiled as
        // case-sensitive whatever the flag says, and can ask for the other with "(?i)".
        FRegEx = std::make_unique<TMatcher>(FSearchText, !FRegExpression, !FRegExpression && !FCaseSensitive, FError);
        ok = FRegEx->Valid();
    }
    if (ok) {
        if (se) {
            Examine(se);
        } else if (TCADApplication* app = CADApplication()) {
            TElementsManager& em = app->ElementsManager();
            const bool activeOnly = !FSearchInAllFiles;
            TElementsArray candidates;
            // When both flags are set, the selection wins over the fence.
            if (FSearchInSelected)
                candidates = em.GetSelectedElements(-1, ETypes, activeOnly, true);
            else if (FSearchInFence)
                candidates = em.GetElementsInFence(-1, ETypes, FenceMode, activeOnly);
            else
                candidates = em.GetElements(-1, ETypes, activeOnly);
            for (TPLElement* e : candidates) Examine(e);
        }
    }
    // Called after a failed search too, so that the form replaces the old count with zero.
    if (EndSearching) EndSearching(*this);
    return ok;
}

// Descends to the text elements: a text node is examined through its text, a complex element
// through each sub-element at any depth. Null parts and elements that hold no text are passed
// over.
void TFindReplaceCommand::Examine(TPLElement* e) {
    if (!e) return;
    if (auto* node = dynamic_cast<TPLTextNode*>(e)) {
        Examine(&node->Text());
        return;
    }
    if (auto* c = dynamic_cast<TPLComplexElement*>(e)) {
        for (int i = 0; i < c->Count(); ++i) Examine(c->GetSubElement(i));
        return;
    }
    auto* t = dynamic_cast<TPLText*>(e);
    // An element reached twice is listed once, so that replacing all changes it once.
    if (t && IsHit(*t) && std::find(EList.begin(), EList.end(), t) == EList.end()) EList.push_back(t);
}

// A filter is off when its font name is empty, its size is not above LengthTolerance or its
// alignment is negative. A text without a style fails whichever filter is on. The pattern is
// matched last, after the cheaper comparisons.
bool TFindReplaceCommand::IsHit(const TPLText& t) const {
    const TTxtStyle* style = t.TextStyle().get();
    if (!FFontName.empty() && (!style || style->FontName() != FFontName)) return false;
    if (FSymbolHeight > LengthTolerance &&
        (!style || std::abs(style->SymbolHeight() - FSymbolHeight) > LengthTolerance))
        return false;
    if (FSymbolWidth > LengthTolerance && (!style || std::abs(style->SymbolWidth() - FSymbolWidth) > LengthTolerance))
        return false;
    if (FTextAlignment >= 0 && (!style || static_cast<std::int32_t>(style->Alignment()) != FTextAlignment))
        return false;
    return FRegEx && FRegEx->Matches(t.GetText());
}

// Rewrites one hit through the element that owns it and saves the whole top element. The hit stays
// in EList afterwards, so the numbers of the other hits do not shift.
void TFindReplaceCommand::Replace(std::size_t ind) {
    if (ind >= EList.size() || !FRegEx) return;
    TPLText* t = EList[ind];
    const std::string old = t->GetText();
    const std::string now = FRegEx->ReplaceAll(old, FReplaceText, !FRegExpression);
    // Returning here, before the change scope is opened, keeps an unchanged text from producing an
    // empty operation.
    if (now == old) return;
    TCADApplication* app = CADApplication();
    TPLElement* top = TopOwner(t);
    TPLFile* file = app ? app->FileByID(top->FileId()) : nullptr;
    if (!file) return;
    TChangeScope scope(*file, OperationName);
    // The state before must be taken ahead of any change, and After must follow SaveElement. What
    // is recorded is the top element, not the text: for a text inside a table inside a cell, it is
    // the cell.
    const std::int32_t obj = scope.Before(otFullModElement, top->ID());
    TPLElement* owner = t->Owner();
    if (!owner || dynamic_cast<TPLTextNode*>(owner)) {
        t->SetText(now);
    } else if (auto* dim = dynamic_cast<TPLDimension*>(owner)) {
        // Dimensions, call-outs and tables are given the new text through their own setters
        // instead of having the inner text changed behind their back.
        dim->SetLabelText(now);
    } else if (auto* co = dynamic_cast<TPLCallOut*>(owner)) {
        co->SetText(now);
    } else if (auto* table = dynamic_cast<TPLTable*>(owner)) {
        bool done = false;
        // The table is addressed by row and column, so the cell holding this very text object is
        // looked up first; both loops stop once it is found.
        for (int r = 0; r < table->RowsNumber() && !done; ++r)
            for (int c = 0; c < table->ColumnsNumber() && !done; ++c)
                if (TPLTableCell* cell = table->GetCell(r, c); cell && cell->Text() == t) {
                    table->SetCellValue(r, c, TVariant(now));
                    done = true;
                }
    } else {
        // A text of a cell or another complex element changes in place.
        t->SetText(now);
        // The owner is told of the change, since the text was altered without going through it.
        owner->OnChange(t);
    }
    file->SaveElement(*top, true);
    scope.After(obj, top->ID());
    scope.Commit();
}

void TFindReplaceCommand::ReplaceAll() {
    // Each hit whose text changes gets a change scope of its own, so three such hits make three
    // operations.
    for (std::size_t i = 0; i < EList.size(); ++i) Replace(i);
}

// Reports whether the hit lies in the active file and, when a view is chosen, zooms that view to
// it. The answer is set before the view is checked, so it holds without a view as well.
void TFindReplaceCommand::FitElement(std::size_t ind, bool& can_replace) {
    can_replace = false;
    if (ind >= EList.size()) return;
    TCADApplication* app = CADApplication();
    TPLText* t = EList[ind];
    const TPLFile* active = app ? app->ActiveFile() : nullptr;
    can_replace = active && TopOwner(t)->FileId() == active->FileId();
    if (!avf || !app) return;
    TRange3D r{};
    // Falls back to the stored range when none can be calculated for the current aspects.
    if (!t->CalcElementRange(IdentityMatrix, app->RenderSettings.Aspects, r)) r = t->Range();
    // The range grows by nine times its size on each side: a text 2 wide gets 18 on both, 38 in
    // all, so it fills about a nineteenth of the view. The floor of 0.001 keeps a flat text, with
    // no depth, from giving a range of zero thickness.
    const double gx = std::max(r.Xmax - r.Xmin, 0.001) * 9, gy = std::max(r.Ymax - r.Ymin, 0.001) * 9,
                 gz = std::max(r.Zmax - r.Zmin, 0.001) * 9;
    r = {r.Xmin - gx, r.Ymin - gy, r.Zmin - gz, r.Xmax + gx, r.Ymax + gy, r.Zmax + gz};
    avf->FitRange(r, true);
}

// --- the picker -------------------------------------------------------------------------------------------

TSelectSearchingElementCommand::TSelectSearchingElementCommand() {
    // The filters are set before StartPick, so that the pick starts with them in place.
    Events().OnActivateCommand = [this] {
        stype = stSubElements;
        FPickFilter = {etText, etTextNode};
        ParentFilter = {etCell, etKM3TCell, etTable, etDimension, etCallout, etKR3TCell, etKW3TCell};
        StartPick(true, "", false);
    };
    Events().OnDeactivateCommand = [this] {
        // Picking may have ended already, so EndPick is called only while it is on.
        if (FPickMode) EndPick();
    };
    Events().OnReset = [this](bool& handled) {
        handled = true;
        App().Listener().RemoveCommand(CommandId());
    };
    Events().OnPickElement = [this] {
        // The find command may have been closed since the picker started; the picker then removes
        // itself. Otherwise it stays active, and each further pick replaces the hits with those of
        // the new element.
        TFindReplaceCommand* find = RunningFindCommand();
        if (!find) {
            App().Listener().RemoveCommand(CommandId());
            return;
        }
        find->Find(PickedElement);
    };
}

class TSelectSearchingElementCommandDef final : public TCommandDef {
public:
    bool IsCommandEnabled(const std::string& com_text, std::string& err_msg) override {
        // The general conditions come first and keep their own message; the one below is given
        // only when the find command is what is absent.
        if (!TCommandDef::IsCommandEnabled(com_text, err_msg)) return false;
        if (RunningFindCommand()) return true;
        err_msg = LocStrings().L("Запуск не возможен. Команда \"Поиск/замена текста\" не активна");
        return false;
    }
};

// --- the window ---------------------------------------------------------------------------------------------

TFindReplaceForm* FindReplaceForm() { return FormSlot().get(); }

TFindReplaceForm::TFindReplaceForm(TFindReplaceCommand& cmd) : FCommand(cmd) {}

void TFindReplaceForm::FormUpdate() {
    // Find reports back through this callback, so FormUpdate has to run before the first search;
    // the command's constructor sees to that.
    FCommand.EndSearching = [this](TFindReplaceCommand&) { ShowResults(); };
    TCADApplication* app = CADApplication();
    if (!app) return;
    const TFence& fence = app->CommandManager().Fence;
    FFenceEnabled = fence.Active;
    if (fence.Active) {
        if (UseFence) FCommand.avf = app->GetView(fence.View);
    } else {
        UseFence = false;
    }
    FViewIds.clear();
    const std::vector<IView*> views = app->Views();
    // The stored view is looked for among the open ones before it is used, so the pointer of a
    // closed view is compared but never followed.
    const bool avfVisible =
        std::find(views.begin(), views.end(), FCommand.avf) != views.end() && FCommand.avf && FCommand.avf->IsVisible();
    for (IView* v : views) {
        if (!v->IsVisible()) continue;
        if (!avfVisible) {
            FCommand.avf = v;
            FViewIds.push_back(v->ViewId());
            break;
        }
        FViewIds.push_back(v->ViewId());
    }
}

// A new text makes the earlier hits obsolete, so they are dropped and stepping is off until the
// next search. An empty text also turns off searching, replacing and picking.
void TFindReplaceForm::SearchTextChanged(const std::string& text) {
    SearchText = text;
    FFind = FReplaceAll = FPick = !text.empty();
    if (text.empty()) FReplace = false;
    FResultLabel = FoundText;
    FStep = false;
    FResultNum = -1;
    FCommand.ClearHits();
}

void TFindReplaceForm::FindClick() {
    FReplace = FReplaceAll = true;
    FCommand.FSearchText = SearchText;
    FCommand.FReplaceText = ReplaceText;
    FCommand.FCaseSensitive = CaseSensitive;
    FCommand.FRegExpression = RegularExpressions;
    FCommand.FWholeWords = RegularExpressions ? false : WholeWords;
    FCommand.FSearchInAllFiles = AllFiles;
    FCommand.FSearchInSelected = InSelected;
    FCommand.FSearchInFence = UseFence;
    // The clamp keeps the cast within the four modes 0 to 3: an index of -1, as of a list with
    // nothing chosen, becomes 0.
    if (UseFence) FCommand.FenceMode = static_cast<TFenceMode>(std::clamp(FenceModeIndex, 0, 3));
    TElementTypeSet kinds;
    if (KindText) kinds.Include(etText);
    if (KindTextNode) kinds.Include(etTextNode);
    if (KindDimension) kinds.Include(etDimension);
    if (KindCallout) kinds.Include(etCallout);
    if (KindTable) kinds.Include(etTable);
    if (AllFiles)
        for (TElementType k : {etCell, etKM3TCell, etKR3TCell, etKW3TCell}) kinds.Include(k);
    FCommand.ETypes = kinds;
    FCommand.FFontName = UseFont ? FontName : std::string();
    // A value of -1 is how IsHit learns that a filter is off; the same holds for the width and the
    // alignment below.
    FCommand.FSymbolHeight = UseHeight ? Height : -1.0;
    FCommand.FSymbolWidth = UseWidth ? Width : -1.0;
    FCommand.FTextAlignment = UseAlignment ? AlignmentIndex : -1;
    FResultNum = -1;
    // Find has already called ShowResults by the time it returns, so the count is up to date
    // before the warning appears.
    if (!FCommand.Find(nullptr) && !FCommand.LastError().empty() && CADApplication())
        CADApplication()->Ui().ShowMessage(
            TMessageKind::Warning, "", LocStrings().L("Ошибка в регулярном выражении") + ": " + FCommand.LastError());
}

void TFindReplaceForm::ShowResults() {
    FResultNum = -1;
    FResultLabel = LocStrings().L("Найдено: ") + std::to_string(FCommand.Hits().size());
    FStep = !FCommand.Hits().empty();
}

// Takes a hit number from 1. Replacing the single hit is allowed only when FitElement finds it in
// the active file.
void TFindReplaceForm::Step(std::int32_t num) {
    FResultNum = num;
    bool can = false;
    FCommand.FitElement(static_cast<std::size_t>(num - 1), can);
    FReplace = can;
}

// Walks forward and wraps after a question. With 5 hits, -1 (nothing shown yet) goes to 1, 2 goes
// to 3, and 5 asks and then goes to 1; any answer but yes stays at 5.
void TFindReplaceForm::NextClick() {
    const auto count = static_cast<std::int32_t>(FCommand.Hits().size());
    if (count == 0) return;
    if (FResultNum == count &&
        CADApplication()->Ui().Ask("", LocStrings().L("Перейти к первому элементу?"), false) != TMessageAnswer::Yes)
        return;
    Step(FResultNum <= 0 || FResultNum >= count ? 1 : FResultNum + 1);
}

// The mirror of NextClick: with 5 hits, -1 goes straight to 5, 3 goes to 2, and 1 asks before
// going to 5.
void TFindReplaceForm::PrevClick() {
    const auto count = static_cast<std::int32_t>(FCommand.Hits().size());
    if (count == 0) return;
    if (FResultNum == 1 &&
        CADApplication()->Ui().Ask("", LocStrings().L("Перейти к последнему элементу?"), false) != TMessageAnswer::Yes)
        return;
    Step(FResultNum <= 1 ? count : FResultNum - 1);
}

void TFindReplaceForm::ReplaceClick() {
    if (FResultNum < 1) return;
    // The replacement is copied again so that a text typed after the search is used; the pattern
    // remains that of the last search.
    FCommand.FReplaceText = ReplaceText;
    FCommand.Replace(static_cast<std::size_t>(FResultNum - 1));
}

void TFindReplaceForm::ReplaceAllClick() {
    FCommand.FReplaceText = ReplaceText;
    FCommand.ReplaceAll();
}

void TFindReplaceForm::PickClick() {
    // Replacing is switched off until a hit is stepped to or a new search is started from the
    // form.
    FReplace = FReplaceAll = false;
    if (TCADApplication* app = CADApplication()) app->CommandManager().Execute("FindOrReplace SelectElement");
    FResultNum = -1;
}

void TFindReplaceForm::ChooseView(std::int32_t viewId) {
    if (TCADApplication* app = CADApplication()) FCommand.avf = app->GetView(viewId);
}

void TFindReplaceForm::Hide() {
    // Closing the window ends the command.
    if (TCADApplication* app = CADApplication()) app->Listener().RemoveCommand(FCommand.CommandId());
}

// --- registration -----------------------------------------------------------------------------------------------

void RegisterFindReplaceCommands(TCommandManager& cm) {
    auto& loc = LocStrings();
    const std::string cat = "Редактирование элементов";
    // The launcher is kept in both definitions and refers to the manager, so the manager must
    // outlive them.
    auto launch = [&cm](const TStringArray& pars, TCommandDef& cd) { cm.LaunchCommand(pars, cd); };
    auto find = TCommandDef::CreateCommandDef(CommandClassOf<TFindReplaceCommand>(), "FindOrReplace Text", cat,
                                              loc.L("Поиск/Замена текста"), true);
    // Must be set before the definition is moved into the manager, which leaves this pointer
    // empty.
    find->CP = launch;
    cm.RegisterCommand(std::move(find), true);

    std::unique_ptr<TCommandDef> pick = std::make_unique<TSelectSearchingElementCommandDef>();
    // PickClick starts the command by this exact name, so the two strings must change together.
    pick->Name = "FindOrReplace SelectElement";
    pick->Category = cat;
    pick->Description = loc.L("Выбрать элемент для поиска текста");
    pick->FileRequired = false;
    pick->CmdClass = CommandClassOf<TSelectSearchingElementCommand>();
    pick->CP = launch;
    cm.RegisterCommand(std::move(pick), true);
}

}  // namespace cvp
