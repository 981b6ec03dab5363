#pragma once
// Small planner utilities: opening a web address in the chosen browser, the web address of an
// information-system object, a time stamp for file names, the Ctrl key state, expansion of
// environment variables, the message of the exception being handled, deleting a read-only file,
// the natural ("logical") order of names, and the texts of numbers the planner shows.
#include "platform/Format.h"

#include <string>
#include <string_view>

namespace cvp {

class TWebBrowserList;

// Opens url in the browser named by the settings' `Browser`, or with the default handler when that
// browser is not installed. False for an address that is not http or https, or when nothing started.
bool OpenUrlInBrowser(const std::string& url);
bool OpenUrlInBrowser(const std::string& url, const std::string& browserName, const TWebBrowserList& browsers);

// baseUrl + "/objects?id=" + guid, with the base address set at login; empty when guid is no GUID.
std::string ObjectWebUrl(const std::string& guid);
std::string ObjectWebUrl(const std::string& baseUrl, const std::string& guid);

// The current local time as "yyyy.mm.dd-hh.nn.ss".
std::string TimeStampText();

// True while a Ctrl key is down (needs the Qt application).
bool IsCtrlPressed();

// Text with every %NAME% of a set environment variable replaced by its value; unknown names and a
// lone "%" stay as written.
std::string ExpandEnvironmentText(std::string_view text);

// The message of the exception being handled; empty outside a handler.
std::string CurrentExceptionMessage();

// Deletes the file even when it is read-only; true when it was deleted (false when it did not exist).
bool ForceDeleteFile(const std::string& fileName);

// Logical order: digit runs compare as numbers, letter case is ignored; negated when !ascending.
int CompareNatural(std::string_view s1, std::string_view s2, bool ascending = true);

// The separators of every number the planner shows (grid cells and their sums, calculated columns,
// ranges): the process's decimal separator and a blank between thousands, so that 2000 mm reads
// "2 000", never "2,000" (a Russian reader's two). Whoever reads such a text back takes these.
const TFormatSettings& NumberTextSettings();
// A number through a picture format (platform/FormatFloat.h) with those separators.
std::string NumberText(std::string_view format, double value);

}  // namespace cvp
