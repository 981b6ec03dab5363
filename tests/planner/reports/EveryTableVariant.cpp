/*
 * Widens a TK variant so that a report on it has something to show in every table section. It
 * walks the sections found under the model's table object, and for each one not already covered
 * makes an element of the section's class, then a row of the variant linking section and element.
 * The map it fills serves both as the skip list and as the result.
 */
#include "EveryTableVariant.h"

#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "planner/model/CvP.APP.h"

#include <memory>
#include <stdexcept>

namespace cvp::test {

std::map<std::string, std::string> AddAnElementToEveryTable(TQsObject& variant) {
    TQsObjCollectionObjects* items = variant.GetObjectsCollection(ModelAttGuid("assignOIAEElementsToWasteStream"));
    if (!items) throw std::runtime_error("the variant has no rows of elements");
    TQsObject* folder = ModelObject("pipeTK01")->parent();
    // Tables the demo's rows already fill; the keys must equal the section names exactly, or the
    // section would get a second element.
    std::map<std::string, std::string> expected = {{"Трубопроводы", "Трубопровод ТК-01 Ду100"},
                                                   {"Металл", "Насос ГЦН-1"},
                                                   {"Недемонтируемые элементы", "Кабель силовой КС-11"}};
    std::unique_ptr<TQsObjSearchList> sections =
        TQsCache::SearchUnder(ModelObject("OIAETables")->guidText(), "tableSection");
    if (sections->count() < 14)
        throw std::runtime_error("only " + std::to_string(sections->count()) + " table sections");
    for (TQsObject* section : *sections) {
        if (expected.count(section->name())) continue;
        const std::string cls = QsVariantToText(section->GetValue(ModelAttGuid("classOIAE")));
        // The map's size serves as a running number: it starts at 3, so the first new element is
        // "Элемент 3" with its class, the next 4.
        const std::string name = "Элемент " + std::to_string(expected.size()) + " (" + cls + ")";
        TQsObject* element = MakeModelObject(name, cls, folder);
        if (!element) throw std::runtime_error("no element of the class " + cls);
        element->SetValue(ModelAttGuid("anMass"), TQsVariant(12.5));
        TQsObject* item = items->newItem();
        if (!item) throw std::runtime_error("no new row for " + section->name());
        // The links go on the pending item before CreateNewItem; the element is added to the row
        // that call returns.
        item->SetQsObjectLink(ModelAttGuid("elementTableSectionOIAE"), section);
        item->SetQsObjectLink(ModelAttGuid("unmountElements"), ModelObject("oVEHandbookNo"));
        TQsObject* created = items->CreateNewItem();
        if (!created) throw std::runtime_error("the row for " + section->name() + " was not made");
        created->GetLinksCollection(ModelAttGuid("elementsOrFragmentsOIAE"))->AddItem(element);
        expected[section->name()] = name;
    }
    return expected;
}

}  // namespace cvp::test
