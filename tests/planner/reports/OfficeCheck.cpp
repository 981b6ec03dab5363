/*
 * Checks finished documents with command-line tools found in PATH and throws when unpacking, an
 * XML check or a conversion fails. A .docx is unpacked and its XML parts are checked, then
 * LibreOffice turns it into a PDF; text can also be taken from the .docx directly. Other functions
 * read text, page and image counts or page pictures out of the PDF. The tools are started through
 * Run, which sends their output to a file that callers read back or quote in errors. Results and
 * logs stay on disk near the input or in the folder given.
 */
#include "OfficeCheck.h"

#include "platform/Process.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace cvp::test {

namespace {

// Runs a program found in PATH with stdout into `out`; its exit code.
int Run(const std::vector<std::string>& args, const std::filesystem::path& out, int timeoutMs = 180000) {
    // Truncation keeps the output of an earlier run out of the file, which callers quote or parse.
    // O_CLOEXEC keeps this descriptor from leaking into the child beside the two streams set from
    // it.
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + out.string());
    TSpawnOptions options;
    options.SearchPath = true;
    options.StdOut = fd;
    options.StdErr = fd;
    int error = 0;
    pid_t pid = SpawnProcess(args[0], args, error, options);
    ::close(fd);
    if (pid < 0) throw std::runtime_error("cannot start " + args[0]);
    int code = WaitChild(pid, timeoutMs);
    if (code < 0) {
        ::kill(pid, SIGKILL);
        // After the kill the child is waited for again, so that it does not stay behind as a
        // zombie.
        WaitChild(pid, -1);
        throw std::runtime_error(args[0] + " did not finish");
    }
    return code;
}

}  // namespace

std::vector<std::string> CheckXmlParts(const std::filesystem::path& docx, const std::filesystem::path& folder) {
    std::error_code ec;
    // Parts left from an earlier run would be checked and listed as if they belonged to this
    // document. A missing folder is no error.
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    const std::filesystem::path log = folder.string() + ".log";
    if (Run({"unzip", "-q", "-o", docx.string(), "-d", folder.string()}, log) != 0)
        throw std::runtime_error("unzip could not unpack " + docx.string() + ": " + ReadFileText(log));
    std::vector<std::string> parts;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".xml" && ext != ".rels")) continue;
        if (Run({"xmllint", "--noout", e.path().string()}, log) != 0)
            throw std::runtime_error("xmllint refuses " + e.path().lexically_relative(folder).string() + " of " +
                                     docx.string() + ": " + ReadFileText(log));
        parts.push_back(e.path().lexically_relative(folder).generic_string());
    }
    // A directory walk has no fixed order; sorting makes the list the same on each run.
    std::sort(parts.begin(), parts.end());
    return parts;
}

namespace {

// The document converted by LibreOffice into `folder` as `ext` with the filter given.
std::filesystem::path Convert(const std::filesystem::path& docx, const std::filesystem::path& folder,
                              const std::string& ext, const std::string& filter) {
    std::filesystem::create_directories(folder);
    // A profile of its own per document, so that parallel tests writing into one folder and a user's
    // LibreOffice do not meet (a second run on one profile hands its job to the first).
    const std::string stem = docx.stem().string();
    std::string profile = "file://" + (folder / ("lo-profile-" + stem)).string();
    const std::filesystem::path log = folder / ("soffice-" + stem + "-" + ext + ".log");
    // A run that was killed leaves its lock beside the old output, and LibreOffice then refuses to write.
    std::filesystem::path target = folder / docx.filename().replace_extension("." + ext);
    std::error_code ec;
    // With the old output gone, the existence check after the run shows that this run wrote the
    // file. Errors land in ec and are ignored, as there may be nothing to remove.
    std::filesystem::remove(target, ec);
    std::filesystem::remove(folder / (".~lock." + target.filename().string() + "#"), ec);
    int code = Run({"soffice", "-env:UserInstallation=" + profile, "--headless", "--norestore", "--convert-to", filter,
                    "--outdir", folder.string(), docx.string()},
                   log);
    if (code != 0 || !std::filesystem::exists(target))
        throw std::runtime_error("LibreOffice could not convert " + docx.string() + ": " + ReadFileText(log));
    return target;
}

}  // namespace

std::filesystem::path ConvertToPdf(const std::filesystem::path& docx, const std::filesystem::path& folder) {
    // Checked first so that a malformed part is reported by name, before LibreOffice deals with
    // the document in its own way.
    CheckXmlParts(docx, folder / (docx.stem().string() + "-parts"));
    return Convert(docx, folder, "pdf", "pdf");
}

std::string OfficeText(const std::filesystem::path& docx, const std::filesystem::path& folder) {
    return ReadFileText(Convert(docx, folder, "txt", "txt:Text (encoded):UTF8"));
}

std::string PdfText(const std::filesystem::path& pdf) {
    std::filesystem::path txt = pdf;
    // For x.pdf this is x.txt, the name OfficeText also uses for x.docx, so in one folder the
    // later call overwrites the earlier file; text already returned is a copy.
    txt.replace_extension(".txt");
    std::filesystem::path log = pdf;
    log.replace_extension(".pdftotext.log");
    if (Run({"pdftotext", "-layout", pdf.string(), txt.string()}, log) != 0)
        throw std::runtime_error("pdftotext failed: " + ReadFileText(log));
    return ReadFileText(txt);
}

std::vector<std::string> TablesMissingFrom(std::string text, const std::map<std::string, std::string>& expected) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    // A heading must fill a whole line; the added line breaks let the first and the last line
    // match too.
    text = "\n" + text + "\n";
    std::vector<std::string> missing;
    for (const auto& [table, element] : expected) {
        const std::size_t heading = text.find("\n" + table + "\n");
        if (heading == std::string::npos) {
            missing.push_back("no heading of " + table);
            continue;
        }
        const std::size_t row = text.find(element, heading);
        if (row == std::string::npos) {
            missing.push_back(table + ": no row of " + element);
            continue;
        }
        // Another table's heading between this heading and the row means that the row belongs to
        // that table. With the heading at 10 and the row at 60, another at 40 is reported and one
        // at 80 is not. A heading that is not found gives npos, the largest value, which is not
        // below row.
        for (const auto& [other, unused] : expected)
            if (other != table && text.find("\n" + other + "\n", heading + 1) < row)
                missing.push_back(element + " stands under " + other + ", not " + table);
    }
    return missing;
}

int PdfPageCount(const std::filesystem::path& pdf) {
    std::filesystem::path info = pdf;
    info.replace_extension(".info");
    Run({"pdfinfo", pdf.string()}, info);
    std::string text = ReadFileText(info);
    std::size_t at = text.find("Pages:");
    // Six is the length of "Pages:", and stoi skips the blanks before the number. Without such a
    // line the count is 0.
    return at == std::string::npos ? 0 : std::stoi(text.substr(at + 6));
}

int PdfImageCount(const std::filesystem::path& pdf) {
    std::filesystem::path list = pdf;
    list.replace_extension(".images");
    Run({"pdfimages", "-list", pdf.string()}, list);
    std::string text = ReadFileText(list);
    int lines = 0;
    for (char c : text) lines += c == '\n';
    // Five lines give three images; max keeps an empty list from giving -2.
    return std::max(0, lines - 2);  // two heading lines
}

std::vector<std::filesystem::path> RenderPages(const std::filesystem::path& pdf, const std::filesystem::path& prefix,
                                               int first, int last, int dpi) {
    std::filesystem::create_directories(prefix.parent_path());
    std::filesystem::path log = prefix;
    log += ".pdftoppm.log";
    if (Run({"pdftoppm", "-png", "-r", std::to_string(dpi), "-f", std::to_string(first), "-l", std::to_string(last),
             pdf.string(), prefix.string()},
            log) != 0)
        throw std::runtime_error("pdftoppm failed: " + ReadFileText(log));
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(prefix.parent_path())) {
        std::string name = e.path().filename().string();
        if (name.rfind(prefix.filename().string() + "-", 0) == 0 && e.path().extension() == ".png")
            out.push_back(e.path());
    }
    // pdftoppm pads page numbers with zeros to one width, so sorting by name gives page order.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace cvp::test
