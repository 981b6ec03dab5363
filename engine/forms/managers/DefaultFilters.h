// The eight element filters the engine always offers in the application's filter list: the
// element's file, its id, the model id of a plant cell, its level, kind, application code,
// colour and line style. `RegisterDefaultFilters` registers them once, first of all the
// command units.
#pragma once

#include "engine/app/application/PFilters.h"

namespace cvp {

class TCADApplication;

// The filters read what they need of open files and line styles through the application.
class TDefaultFilter : public TPFilter {
public:
    TDefaultFilter(TCADApplication& app, const char* name, const char* description, bool translateName = true);
    // Both turn every error into false.
    bool FilterValue(TPLElement& e, TVariant& value, std::string& desc) final;
    bool TestElement(TPLElement& e, const TVariant& value) final;

protected:
    // The element's value and its text; false when it has none.
    virtual bool Value(TPLElement& e, TVariant& value, std::string* desc) = 0;
    TCADApplication& App;
};

class TFileFilter final : public TDefaultFilter {
public:
    explicit TFileFilter(TCADApplication& app);

protected:
    bool Value(TPLElement& e, TVariant& value, std::string* desc) override;
};

class TFileIDFilter final : public TDefaultFilter {
public:
    explicit TFileIDFilter(TCADApplication& app);

protected:
    bool Value(TPLElement& e, TVariant& value, std::string* desc) override;
};

class TModelIDFilter final : public TDefaultFilter {
public:
    explicit TModelIDFilter(TCADApplication& app);

protected:
    bool Value(TPLElement& e, TVariant& value, std::string* desc) override;
};

class TLevelFilter final : public TDefaultFilter {
public:
    explicit TLevelFilter(TCADApplication& app);

protected:
    bool Value(TPLElement& e, TVariant& value, std::string* desc) override;
};

class TClassFilter final : public TDefaultFilter {
public:
    explicit TClassFilter(TCADApplication& app);

protected:
    bool Value(TPLElement& e, TVariant& value, std::string* desc) override;
};

class TAppCodeFilter final : public TDefaultFilter {
public:
    explicit TAppCodeFilter(TCADApplication& app);

protected:
    bool Value(TPLElement& e, TVariant& value, std::string* desc) override;
};

class TColorFilter final : public TDefaultFilter {
public:
    explicit TColorFilter(TCADApplication& app);

protected:
    bool Value(TPLElement& e, TVariant& value, std::string* desc) override;
};

class TLineStyleFilter final : public TDefaultFilter {
public:
    explicit TLineStyleFilter(TCADApplication& app);

protected:
    bool Value(TPLElement& e, TVariant& value, std::string* desc) override;
};

// Hands one of each to the application's filter list in the order above, then announces the
// change of the list.
void RegisterDefaultFilters(TCADApplication& app);

}  // namespace cvp
