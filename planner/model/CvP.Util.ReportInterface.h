#pragma once
// The interfaces through which the report generator reads the element tables of a TK
// variant, and the column-name helper of the element-table frames.
#include "infosystem/QsVariant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TCvPTKFlow;

enum TReportTableType { rttMandatory, rttOptional };

// One table of a report ({B33C2126-ED4C-4967-93D3-E9D4AE1AC21C}).
class IReportTable {
public:
    virtual ~IReportTable() = default;
    virtual std::string TableName() = 0;
    virtual int32_t RowCount() = 0;
    // The value of the column named AName in row ARow.
    virtual TQsVariant Col(const std::string& AName, int32_t ARow) = 0;
    virtual TReportTableType GetType() = 0;
};

// The tables of one TK variant ({475D0F73-77FB-411A-9483-167FEAA4B531}).
class IReportTables {
public:
    virtual ~IReportTables() = default;
    virtual std::vector<std::shared_ptr<IReportTable>> Get() = 0;
    virtual TCvPTKFlow* TKFlow() = 0;
};

// S with every CR LF pair, then every remaining CR, then every remaining LF turned into one blank.
std::string ReplaceLineBreaks(const std::string& S);

}  // namespace cvp
