// Table cell styles (text style, value format, alignment, margins, angle, wrap, fill,
// text colour and six border lines) and table styles (the cell styles of the title,
// header, footer and data rows), with their collections and records.
#pragma once

#include "engine/annotation/NamedObject.h"

namespace cvp {

class TTableCellStyle : public TNamedObject {
public:
    TTableCellStyle();
    TTableCellStyle(const std::string& sname, const TTableCellSettings& settings);

    // Property numbers (bits of the modified mask).
    enum : int {
        pnTextStyle = 1,
        pnHorAlignment,
        pnVertAlignment,
        pnHorizontalMargins,
        pnVerticalMargins,
        pnTextAngle,
        pnFilled,
        pnTxtColorOverride,
        pnFillColor,
        pnTextColor,
        pnCellFormat,
        pnWordWrap
    };

    const TTableCellSettings& Settings() const { return FSettings; }
    void SetSettings(const TTableCellSettings& Value);
    std::shared_ptr<TTableCellStyle> CopyStyle() const;

    const std::string& TextStyle() const { return FSettings.TxtStyle; }
    void SetTextStyle(const std::string& v);
    THorizontalAlignment HorAlignment() const { return FSettings.TextAlignmentH; }
    void SetHorAlignment(THorizontalAlignment v);
    TVerticalAlignment VertAlignment() const { return FSettings.TextAlignmentV; }
    void SetVertAlignment(TVerticalAlignment v);
    float HorizontalMargins() const { return FSettings.HorizontalMargins; }
    void SetHorizontalMargins(float v);
    float VerticalMargins() const { return FSettings.VerticalMargins; }
    void SetVerticalMargins(float v);
    float TextAngle() const { return FSettings.TxtAngle; }
    void SetTextAngle(float v);
    bool Filled() const { return FSettings.Filled; }
    void SetFilled(bool v);
    bool TxtColorOverride() const { return FSettings.TxtColorOverride; }
    void SetTxtColorOverride(bool v);
    std::uint8_t FillColor() const { return FSettings.FillColor; }
    void SetFillColor(std::uint8_t v);
    std::uint8_t TextColor() const { return FSettings.TextColor; }
    void SetTextColor(std::uint8_t v);
    const std::string& CellFormat() const { return FSettings.ValueFormat; }
    void SetCellFormat(const std::string& v);
    bool WordWrap() const { return FSettings.WordWrap; }
    void SetWordWrap(bool v);

    // Inside borders 0 (between columns) and 1 (between rows); outside 0 left, 1 right,
    // 2 bottom, 3 top. An index outside raises Exception.
    const TCellBorderAttr& GetInsBrdrAttr(int index) const;
    const TCellBorderAttr& GetOutBrdrAttr(int index) const;
    void SetInsBrdrAttr(int index, const TCellBorderAttr& Value);
    void SetOutBrdrAttr(int index, const TCellBorderAttr& Value);
    bool BordersModified() const { return brd_modified; }

    // The size of the record WriteToStream writes (current versions).
    int GetSize(int version) const;

    std::string Name() const override { return FSettings.StyleName; }
    // Renames without a modified bit; an undo copy takes the new name too.
    void SetName(const std::string& Value) override;
    std::shared_ptr<TNamedObject> Clone() const override { return CopyStyle(); }
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    bool IsEqual(const TNamedObject& source) const override;
    void Assign(const TNamedObject& source) override;
    void Undo() override;

protected:
    std::string ReplacePhrase() const override { return "Стиль ячеек"; }
    std::string DeletePhrase() const override { return "Удалить стиль ячеек"; }
    std::unique_ptr<TNamedObject> MakeUndoCopy() const override;
    void UpdateModifiedBit(int n) override;

private:
    void SetBorder(TCellBorderAttr& border, const TCellBorderAttr& Value);
    bool BordersDifferFromOriginal() const;

    TTableCellSettings FSettings;
    bool brd_modified = false;
};

class TTableStyle : public TNamedObject {
public:
    TTableStyle() = default;
    TTableStyle(const std::string& sname, const TTableSettings& settings);

    enum : int { pnTitleStyle = 1, pnHeaderStyle, pnFooterStyle, pnDataStyle };

    const TTableSettings& Settings() const { return FSettings; }
    void SetSettings(const TTableSettings& Value);
    std::shared_ptr<TTableStyle> CopyStyle() const;

    const std::string& TitleStyle() const { return FSettings.TitleStyle; }
    void SetTitleStyle(const std::string& v) { SetText(pnTitleStyle, FSettings.TitleStyle, v); }
    const std::string& HeaderStyle() const { return FSettings.HeaderStyle; }
    void SetHeaderStyle(const std::string& v) { SetText(pnHeaderStyle, FSettings.HeaderStyle, v); }
    const std::string& FooterStyle() const { return FSettings.FooterStyle; }
    void SetFooterStyle(const std::string& v) { SetText(pnFooterStyle, FSettings.FooterStyle, v); }
    const std::string& DataStyle() const { return FSettings.DataStyle; }
    void SetDataStyle(const std::string& v) { SetText(pnDataStyle, FSettings.DataStyle, v); }

    // The length of the field an old record skipped.
    std::uint8_t SkippedLength() const { return lslen; }
    // The size of the current record.
    int GetSize(int version) const;

    std::string Name() const override { return FSettings.StyleName; }
    void SetName(const std::string& Value) override;
    std::shared_ptr<TNamedObject> Clone() const override { return CopyStyle(); }
    // Writes the current form whatever the version.
    int WriteToStream(TStream& Stream, int version) override;
    // The old form for versions 1 to 13, the current one otherwise.
    int ReadFromStream(TStream& Stream, int version) override;
    bool IsEqual(const TNamedObject& source) const override;
    void Assign(const TNamedObject& source) override;
    void Undo() override;

protected:
    std::string ReplacePhrase() const override { return "Стиль таблиц"; }
    std::string DeletePhrase() const override { return "Удалить стиль таблиц"; }
    std::unique_ptr<TNamedObject> MakeUndoCopy() const override;
    void UpdateModifiedBit(int n) override;

private:
    void SetText(int n, std::string& field, const std::string& v);

    TTableSettings FSettings;
    std::uint8_t lslen = 0;
};

using TTableCellStylesCollection = TStylesCollectionOf<TTableCellStyle>;
using TTableStylesCollection = TStylesCollectionOf<TTableStyle>;

}  // namespace cvp
