#pragma once
// Text find and replace: `TFindReplaceCommand` ("FindOrReplace Text") holds the search options and
// the hits, searches the texts of the drawings (plain texts and the texts inside text nodes,
// dimensions, callouts, tables and cells) by substring or by regular expression with filters on
// font, character size and alignment, steps through the hits and replaces as undoable edits, one
// operation per changed element in the element's own drawing; `TSelectSearchingElementCommand`
// ("FindOrReplace SelectElement") tests one picked text. `TFindReplaceForm` is the tool window's
// model. Regular expressions are PCRE2 expressions run under match and depth limits; a pattern that
// does not compile is reported, not raised.
#include "engine/app/application/ElementPlace.h"
#include "engine/commands/common/PickElementCommand.h"
#include "engine/foundation/Types3D.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TCommandManager;
class TPLText;
class TFindReplaceForm;

class TFindReplaceCommand final : public TPLCommand {
public:
    TFindReplaceCommand();
    ~TFindReplaceCommand() override;

    // Searches the drawings, or only se when given. False when the pattern does not compile
    // (LastError then says why) or the search text is empty.
    bool Find(TPLElement* se);
    void Replace(std::size_t ind);
    void ReplaceAll();
    // Fits the view to hit ind; can_replace: the hit belongs to the active drawing.
    void FitElement(std::size_t ind, bool& can_replace);

    // The hits as they are now: null where a hit's text is gone since (its drawing closed, its
    // element deleted); the count and the order stay those of the search.
    std::vector<TPLText*> Hits() const;
    void ClearHits() { EList.clear(); }
    const std::string& LastError() const { return FError; }

    std::string FSearchText, FReplaceText;
    TElementTypeSet ETypes{etText, etTextNode, etDimension, etCallout, etTable};
    bool FCaseSensitive = false, FRegExpression = false, FWholeWords = false;
    bool FSearchInAllFiles = false, FSearchInSelected = false, FSearchInFence = false, FSearchInCells = false;
    TFenceMode FenceMode = fmInside;
    std::string FFontName;
    double FSymbolHeight = -1.0, FSymbolWidth = -1.0;
    std::int32_t FTextAlignment = -1;
    std::function<void(TFindReplaceCommand&)> EndSearching;
    IView* avf = nullptr;

private:
    class TMatcher;
    void Examine(TPLElement* e, const TElementPlace& place);
    TPLText* Hit(std::size_t ind) const;
    bool IsHit(const TPLText& t) const;
    std::vector<TElementPlace> EList;
    std::unique_ptr<TMatcher> FRegEx;
    std::string FError;
};

class TSelectSearchingElementCommand final : public TPickElementCommand {
public:
    TSelectSearchingElementCommand();
};

// The tool window: options, buttons and the hit stepping, without widgets.
class TFindReplaceForm {
public:
    static constexpr const char* CaptionText = "Найти и заменить";
    static constexpr const char* FoundText = "Найдено:";

    explicit TFindReplaceForm(TFindReplaceCommand& cmd);

    // Options as the window's boxes hold them.
    std::string SearchText, ReplaceText;
    bool CaseSensitive = false, RegularExpressions = false, WholeWords = false, AllFiles = false;
    bool InSelected = false, UseFence = false;
    std::int32_t FenceModeIndex = 0;
    bool KindText = true, KindTextNode = true, KindDimension = true, KindCallout = true, KindTable = true;
    bool UseFont = false, UseHeight = false, UseWidth = false, UseAlignment = false;
    std::string FontName;
    double Height = 0, Width = 0;
    std::int32_t AlignmentIndex = 0;

    void FormUpdate();  // shown or activated
    void SearchTextChanged(const std::string& text);
    void FindClick();
    void NextClick();
    void PrevClick();
    void ReplaceClick();
    void ReplaceAllClick();
    void PickClick();
    void ChooseView(std::int32_t viewId);
    void Hide();

    std::int32_t ResultNum() const { return FResultNum; }
    const std::string& ResultLabel() const { return FResultLabel; }
    bool FindEnabled() const { return FFind; }
    bool ReplaceEnabled() const { return FReplace; }
    bool ReplaceAllEnabled() const { return FReplaceAll; }
    bool PickEnabled() const { return FPick; }
    bool StepEnabled() const { return FStep; }
    bool FenceEnabled() const { return FFenceEnabled; }
    const std::vector<std::int32_t>& ViewIds() const { return FViewIds; }

private:
    void ShowResults();
    void Step(std::int32_t num);
    TFindReplaceCommand& FCommand;
    std::int32_t FResultNum = -1;
    std::string FResultLabel = FoundText;
    bool FFind = false, FReplace = false, FReplaceAll = false, FPick = false, FStep = false, FFenceEnabled = false;
    std::vector<std::int32_t> FViewIds;
};

// The window of the running find command; null while none runs.
TFindReplaceForm* FindReplaceForm();

void RegisterFindReplaceCommands(TCommandManager& cm);

}  // namespace cvp
