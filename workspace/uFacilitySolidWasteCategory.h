#pragma once
// `TSolidWasteCategoryFinder`: the primary solid-waste category of a facility element from the
// specific activity of the radionuclides it carries. First whether the waste is radioactive at
// all (the ratios of each radionuclide's activity to its limit for solid radioactive waste, or,
// when a limit is missing, the sums per radionuclide kind); then the radioactive-waste category
// of the categories handbook with the kind that decided it, or one of the two non-radioactive
// categories by the limits for unrestricted use. Every decision is logged.
//
// The rules read the information system through `ISolidWasteData`, so that they can be run over
// data of any origin; `TOstrandSolidWasteData` reads it through the client.
#include <optional>
#include <string>
#include <vector>

namespace cvp {

class TQsObject;
class TFacilityElement;

class ISolidWasteData;

class TSolidWasteCategoryFinder {
public:
    // One category of the handbook with its bounds of specific activity per radionuclide kind.
    struct TCategoryLimit {
        TQsObject* Nuclide = nullptr;  // the radionuclide kind
        double vFrom = 0;
        double vTo = 0;
    };
    struct TCategory {
        TQsObject* Category = nullptr;
        std::vector<TCategoryLimit> Limits;
        // The first limit of the kind; null when the category has none for it.
        const TCategoryLimit* GetLimit(const TQsObject* nuclide) const;
    };
    // The category table, ascending by the lower bound of each category's first limit (a category
    // without limits counts as 0); categories with equal bounds keep the handbook's order.
    using TCategories = std::vector<TCategory>;
    static TCategories SortedCategories(std::vector<TCategory> categories);
    // The table of the handbook's `categoryTPO` objects, each with its criteria, sorted.
    static TCategories BuildCategories(ISolidWasteData& data, const std::vector<TQsObject*>& handbookCategories);

    struct TNuclearActivity {
        TQsObject* Nuclide = nullptr;
        double Value = 0;
    };

    // The working state of one evaluation.
    class TNuclearVectors {
    public:
        explicit TNuclearVectors(ISolidWasteData& data) : FData(data) {}
        bool IsEmpty() const { return !Vector && GammaIsotops.empty(); }
        void CalculateSpecificActivity(TQsObject* AObj);
        void AddComposition(TQsObject* AObj, const std::vector<TQsObject*>& AItems);
        void DetectRAO();
        void DetectRAOByType();
        TQsObject* GetCategory();
        TQsObject* GetCategoryRAO();
        TQsObject* GetCategoryNotRAO();

        std::vector<TQsObject*> GammaIsotops;
        TQsObject* Vector = nullptr;
        std::vector<TNuclearActivity> Activity;
        bool IsRAO = false;
        TQsObject* CalculatedNuclideType = nullptr;

    private:
        ISolidWasteData& FData;
    };

    TSolidWasteCategoryFinder(ISolidWasteData& data, TQsObject* AElement) : FData(data), FElement(AElement) {}

    // Through the information-system client. Both results may be null.
    static void Calculate(TFacilityElement* AElement, TQsObject*& ACategory, TQsObject*& ANuclide);
    static void Calculate(ISolidWasteData& data, TQsObject* AElement, TQsObject*& ACategory, TQsObject*& ANuclide);

    void DoCalculate(TQsObject*& ACategory, TQsObject*& ANuclide);

private:
    ISolidWasteData& FData;
    TQsObject* FElement;
};

// What the finder reads. Object keys and attribute keys are the data scheme's.
class ISolidWasteData {
public:
    virtual ~ISolidWasteData() = default;
    // "name (GUID)", or "[nil]" for no object.
    virtual std::string Caption(TQsObject* obj) = 0;
    // The number of the attribute; none when it is Null or empty; raises when it is no number.
    virtual std::optional<double> Number(TQsObject* obj, const char* attKey) = 0;
    virtual TQsObject* Link(TQsObject* obj, const char* attKey) = 0;
    virtual std::vector<TQsObject*> Collection(TQsObject* obj, const char* attKey) = 0;
    virtual TQsObject* Object(const char* objectKey) = 0;
    // The object is the data scheme's object of that key.
    virtual bool IsObject(TQsObject* obj, const char* objectKey) = 0;
    // The element's room and the room's radiation-environment object; null when missing.
    virtual TQsObject* Room(TQsObject* element) = 0;
    virtual TQsObject* RoomRO(TQsObject* room) = 0;
    // The category table (built by the caller's rules on first need).
    virtual const TSolidWasteCategoryFinder::TCategories& Categories() = 0;
};

// The data of the connected project, through the client's facade.
class TOstrandSolidWasteData final : public ISolidWasteData {
public:
    std::string Caption(TQsObject* obj) override;
    std::optional<double> Number(TQsObject* obj, const char* attKey) override;
    TQsObject* Link(TQsObject* obj, const char* attKey) override;
    std::vector<TQsObject*> Collection(TQsObject* obj, const char* attKey) override;
    TQsObject* Object(const char* objectKey) override;
    bool IsObject(TQsObject* obj, const char* objectKey) override;
    TQsObject* Room(TQsObject* element) override;
    TQsObject* RoomRO(TQsObject* room) override;
    // Built on first need from the handbook and kept while the project's handbook stays the same.
    const TSolidWasteCategoryFinder::TCategories& Categories() override;
};

}  // namespace cvp
