// Dimension styles: label text style and placement, line attributes of label, dimension
// lines, extension lines and terminators, terminator shape and size, offsets, units and
// precision of the shown value; their collection and record (versions 1-12, 13, current).
#pragma once

#include "engine/annotation/NamedObject.h"

namespace cvp {

class TDimensionStyle : public TNamedObject {
public:
    TDimensionStyle();
    TDimensionStyle(const std::string& sname, const TDimensionSettings& ds);

    enum : int {
        pnTextStyle = 1,
        pnTextOrientation,
        pnTextLocation,
        pnTerminatorType,
        pnTerminatorWidth,
        pnTerminatorHeight,
        pnExtLineOffset,
        pnExtLineExtension,
        pnLabelVertOffset,
        pnLabelHorizOffset,
        pnUnits,
        pnAnglesFormat,
        pnUnitsPrecision,
        pnAnglePrecision,
        pnShowLabel,
        pnCalloutAsLabel,
        pnScale,
        pnTextAttr,
        pnDimLinesAttr,
        pnExtLinesAttr,
        pnTerminatorAttr,
        pnName,
        pnUseTxtSize,
        // Not stored; a bit of its own so that a change shows as an edit.
        pnDiamSymbol
    };

    static TDimensionSettings DefaultSettings();

    const TDimensionSettings& Settings() const { return FSettings; }
    // A plain copy of the record, name included: no undo copy, no bit.
    void SetSettings(const TDimensionSettings& Value) { FSettings = Value; }
    std::shared_ptr<TDimensionStyle> CopyStyle() const;

    void SetTextStyle(const std::string& v);
    void SetTextOrientation(TTextOrientation v);
    void SetTextLocation(TTextLocation v);
    void SetTerminatorType(TTerminatorType v);
    void SetTerminatorWidth(float v);
    void SetTerminatorHeight(float v);
    void SetExtLineOffset(float v);
    void SetExtLineExtension(float v);
    void SetLabelVertOffset(float v);
    void SetLabelHorizOffset(float v);
    void SetUnits(TDimensionUnits v);
    void SetAnglesFormat(TAnglesFormat v);
    void SetUnitsPrecision(std::int32_t v);
    void SetAnglePrecision(std::int32_t v);
    void SetShowLabel(bool v);
    void SetCalloutAsLabel(bool v);
    // A value of 0 or less is ignored.
    void SetScale(float v);
    void SetTextAttr(const TPLDisplayHeader& v) { SetDisplayAttr(pnTextAttr, FSettings.TextAttr, v); }
    void SetDimLinesAttr(const TPLDisplayHeader& v) { SetDisplayAttr(pnDimLinesAttr, FSettings.DimLinesAttr, v); }
    void SetExtLinesAttr(const TPLDisplayHeader& v) { SetDisplayAttr(pnExtLinesAttr, FSettings.ExtLinesAttr, v); }
    void SetTerminatorAttr(const TPLDisplayHeader& v) { SetDisplayAttr(pnTerminatorAttr, FSettings.TerminatorAttr, v); }
    void SetUseTxtSize(bool v);
    void SetDiamSymbol(const std::string& v);

    std::string Name() const override { return FSettings.StyleName; }
    void SetName(const std::string& Value) override;
    std::shared_ptr<TNamedObject> Clone() const override { return CopyStyle(); }
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    bool IsEqual(const TNamedObject& source) const override;
    void Assign(const TNamedObject& source) override {
        SetSettings(static_cast<const TDimensionStyle&>(source).FSettings);
    }
    void Undo() override;

protected:
    std::string ReplacePhrase() const override { return "Стиль размеров"; }
    std::string DeletePhrase() const override { return "Удалить стиль размеров"; }
    std::unique_ptr<TNamedObject> MakeUndoCopy() const override;
    void UpdateModifiedBit(int n) override;

private:
    void SetDisplayAttr(int n, TPLDisplayHeader& field, const TPLDisplayHeader& v);

    TDimensionSettings FSettings;
};

using TDimensionStylesCollection = TStylesCollectionOf<TDimensionStyle>;

}  // namespace cvp
