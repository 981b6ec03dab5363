#pragma once
// `TAboutLForm`, the modal about box: it holds no texts of its own; the caller sets the
// application name, copyright, author, mail and site lines and shows it.
#include <QDialog>

#include <string>

class QLabel;

namespace cvp {

class TAboutLForm final : public QDialog {
public:
    explicit TAboutLForm(QWidget* parent = nullptr);

    void SetAppName(std::string v) { FAppName = std::move(v); }
    void SetCopyRight(std::string v) { FCopyRight = std::move(v); }
    void SetAuthor(std::string v) { FAuthor = std::move(v); }
    void SetMail(std::string v) { FMail = std::move(v); }
    void SetSite(std::string v) { FSite = std::move(v); }
    const std::string& AppName() const { return FAppName; }
    const std::string& CopyRight() const { return FCopyRight; }
    const std::string& Author() const { return FAuthor; }
    const std::string& Mail() const { return FMail; }
    const std::string& Site() const { return FSite; }

    // The labels take the properties' texts (what showing does).
    void FormShow();
    QLabel* AppNameLab = nullptr;
    QLabel* CopyRightLab = nullptr;
    QLabel* authorLab = nullptr;
    QLabel* mailLab = nullptr;
    QLabel* siteLab = nullptr;
    QLabel* LogoImage = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::string FAppName, FCopyRight, FAuthor, FMail, FSite;
};

// The about box of the process (made on first use, parented to the main window) with the lines of
// the program's about action, shown modally.
void ShowAboutBox(QWidget* mainWindow, const std::string& appName, const std::string& copyRight,
                  const std::string& mail, const std::string& site);
TAboutLForm* AboutBox();

}  // namespace cvp
