#pragma once
// Translation of user-interface texts from "localization.dat" (an ini file beside the program):
//   [forms]          the names (class names) of the windows that have translations
//   [<F>.TXT]        texts of window F as pairs of lines: the encoded text, then its translation
//                    (only what follows the first "=" of a line counts); "TLF.TXT" for texts outside windows
//   [<F>]            property settings "<component>.<property>=<value>"; the component F is the window
// Texts are keyed by their encoded form: every UTF-16 code unit as "#<decimal>" ("Вид" -> "#1042#1080#1076").
// `LocStrings()` is the one instance, empty until `loadStrings`; without translations every text stays.
//
// The window half (`L` of a window, `LocalizeForm`) walks Qt widgets and lives in the library
// cvp_infrastructure_gui; property settings map onto Qt properties by name ("Caption" and "Hint" also
// reach "text"/"title"/"windowTitle" and "toolTip"). Used from the UI thread only.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QWidget;

namespace cvp {

std::string EncodeLocText(std::string_view text);

struct TLocForm {
    std::string form;
    std::map<std::string, std::string> str;   // encoded text -> translation
    std::map<std::string, std::string> comp;  // "<component>.<property>" -> value
};

class TLocStrings {
public:
    TLocStrings();

    // Discards what was loaded and reads the file (a missing file gives no translations).
    void loadStrings(const std::filesystem::path& fname);
    // The translation of s among the texts outside windows; s itself when there is none.
    std::string L(std::string_view s);
    // The translation of s among the texts of window formName (no fall-back to the texts outside
    // windows); an empty name is L(s).
    std::string L(std::string_view formName, std::string_view s);

    // The dictionaries of a window name, created empty when missing.
    std::map<std::string, std::string>& strdict(std::string_view form);
    std::map<std::string, std::string>& compdict(std::string_view form);
    void Clear();

    // -- in cvp_infrastructure_gui --
    // L(class name of f, s); a null f is L(s).
    std::string L(const QObject* f, std::string_view s);
    // Applies the property settings and the texts of f's class name to f and its widgets.
    void LocalizeForm(QWidget* f);

    // Told about each duplicate key while loading ("<key> , <value>"); logs a warning when not set.
    std::function<void(const std::string&)> OnMessage;

    std::vector<TLocForm> LocForms;

private:
    TLocForm& Entry(std::string_view form);
    void Tell(const std::string& text);
};

TLocStrings& LocStrings();

}  // namespace cvp
