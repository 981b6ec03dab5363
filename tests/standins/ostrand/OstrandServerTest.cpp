// The stand-in server through HTTP, as the information-system client speaks to it.
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/DemoLoader.h"
#include "tests/standins/ostrand/HttpClient.h"
#include "tests/support/OstrandStandin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <set>

using cvp::standin::DemoAttributeId;
using cvp::standin::DemoClassId;
using cvp::standin::DemoObjectId;
using cvp::test::HttpAnswer;
using cvp::test::HttpClient;
using cvp::test::OstrandStandin;
using Json = nlohmann::json;

namespace {

Json ClassFilter(const std::string& classKey) { return {{"Type", 5}, {"Value", DemoClassId(classKey)}}; }
Json RootFilter(const std::string& objectKey) { return {{"Type", 4}, {"Value", DemoObjectId(objectKey)}}; }
// Leaves the conditions as an empty list when none are given, so a search by filters alone needs
// one argument.
Json Definition(Json filters, Json conditions = Json::array()) {
    return {{"Mode", 0}, {"Filters", std::move(filters)}, {"Conditions", std::move(conditions)}};
}

// Each test talks to the server through Api, which is logged in before the body starts. Tests that
// need a bad token, or none, make a client of their own or pass the header themselves.
class OstrandServer : public ::testing::Test {
protected:
    void SetUp() override {
        Api = std::make_unique<HttpClient>(Server.BaseUrl());
        // The login leaves its token in Api, which sends it with the later calls. If it fails, the
        // test body is not run.
        ASSERT_FALSE(Api->Login(Server.User(), Server.Password(), Server.ClientId(), Server.ClientSecret()).empty());
    }
    // Fetches one object and reports a wrong status as a failure. It uses EXPECT because ASSERT
    // returns without a value and so cannot be used in a function that returns one; the caller
    // goes on with whatever was answered.
    Json Object(const std::string& id) {
        HttpAnswer a = Api->Get("objects/" + id);
        EXPECT_EQ(a.Status, 200) << a.Body;
        return a.Json();
    }
    // Makes one request per id. The result is a set, so the order of the search is not tested
    // where this is used, and two objects with the same name would count once.
    std::set<std::string> Names(const std::vector<std::string>& ids) {
        std::set<std::string> names;
        for (const auto& id : ids) names.insert(Object(id)["Name"].get<std::string>());
        return names;
    }

    OstrandStandin Server;
    std::unique_ptr<HttpClient> Api;
};

}  // namespace

TEST_F(OstrandServer, TokenRequestAnswersTheOAuthFieldsOrTheOAuthError) {
    HttpClient c(Server.BaseUrl());
    EXPECT_FALSE(c.Login(Server.User(), Server.Password(), Server.ClientId(), Server.ClientSecret()).empty());

    // Builds the request by hand, so that one of the four credentials can be wrong while the
    // others are right. It returns an empty string when the answer has no error field, so a login
    // that wrongly succeeds fails the comparison.
    auto error = [&](const std::string& user, const std::string& pass, const std::string& id,
                     const std::string& secret) {
        HttpClient probe(Server.BaseUrl());
        std::string basic = cvp::standin::Base64Encode(id + ":" + secret);
        HttpAnswer a = probe.Request(
            "POST", "connect/token",
            "grant_type=password&username=" + HttpClient::Escape(user) + "&password=" + HttpClient::Escape(pass),
            {"Authorization: Basic " + basic});
        return a.Json().value("error", "");
    };
    // A wrong password and an unknown user get the same error, so the answer does not tell which
    // of the two was wrong.
    EXPECT_EQ(error(Server.User(), "wrong", Server.ClientId(), Server.ClientSecret()), "invalid_grant");
    EXPECT_EQ(error("nobody", Server.Password(), Server.ClientId(), Server.ClientSecret()), "invalid_grant");
    // With a valid user but a wrong secret or client id, the error is about the client instead.
    EXPECT_EQ(error(Server.User(), Server.Password(), Server.ClientId(), "000aaa"), "invalid_client");
    EXPECT_EQ(error(Server.User(), Server.Password(), "other", Server.ClientSecret()), "invalid_client");

    std::string basic = cvp::standin::Base64Encode(Server.ClientId() + ":" + Server.ClientSecret());
    HttpAnswer full = c.Request("POST", "connect/token",
                                "grant_type=password&username=" + Server.User() + "&password=" + Server.Password(),
                                {"Authorization: Basic " + basic});
    ASSERT_EQ(full.Status, 200);
    Json t = full.Json();
    // A field that is missing reads as null here, because the index operator of a non-const JSON
    // object adds it. The check then fails with the name of the key instead of throwing.
    for (const char* key : {"access_token", "token_type", "refresh_token", "scope"})
        EXPECT_TRUE(t[key].is_string() && !t[key].get<std::string>().empty()) << key;
    EXPECT_GT(t["expires_in"].get<int>(), 3600);
    // No client credentials are passed and the user is unknown as well. The answer names the
    // client, so the client is checked before the user.
    EXPECT_EQ(c.Request("POST", "connect/token", "grant_type=password&username=a&password=b").Json()["error"],
              "invalid_client");
}

TEST_F(OstrandServer, ApiRefusesRequestsWithoutAValidToken) {
    HttpClient anonymous(Server.BaseUrl());
    EXPECT_EQ(anonymous.Get("settings/branding").Status, 401);
    // A made-up token must be refused just like a missing one, on the settings, object and search
    // addresses alike.
    anonymous.SetToken("forged-token");
    EXPECT_EQ(anonymous.Get("settings/branding").Status, 401);
    EXPECT_EQ(anonymous.Get("objects/" + cvp::standin::kDataSchemeObject).Status, 401);
    EXPECT_EQ(anonymous.Search(Definition(Json::array())).Status, 401);
    // The same address answers with a valid token, which shows that the refusals above came from
    // the token and not from the address.
    HttpAnswer ok = Api->Get("settings/branding");
    ASSERT_EQ(ok.Status, 200);
    EXPECT_FALSE(ok.Json()["Name"].get<std::string>().empty());
}

// The name of an authorisation scheme is compared without regard to case, the token (and the
// client's credentials) as they stand.
TEST_F(OstrandServer, TheAuthorisationSchemeIsTakenInAnyCase) {
    const std::string token = Api->Token();
    // The rows vary the scheme's case, the spacing and the token. Two spaces before the token are
    // accepted; a missing token, a missing space or a longer scheme name is not. The last row
    // works out its own expectation: a token without capital letters is unchanged by lowering and
    // must be accepted, while one with capitals becomes a different token and must be refused.
    struct Row {
        std::string Header;
        long Status;
    } rows[] = {
        {"Authorization: Bearer " + token, 200},
        {"Authorization: bearer " + token, 200},
        {"Authorization: BEARER  " + token, 200},
        {"Authorization: bEaReR " + token, 200},
        {"Authorization: Bearer", 401},
        {"Authorization: Bearer" + token, 401},
        {"Authorization: Bearers " + token, 401},
        {"Authorization: Basic " + token, 401},
        {"Authorization: bearer " + cvp::standin::Lower(token), token == cvp::standin::Lower(token) ? 200L : 401L},
    };
    for (const Row& row : rows) {
        // Adds the header to the message of a failure, since all rows fail at the same place in
        // the code.
        SCOPED_TRACE(row.Header);
        // Request takes the whole path, hence the "api/" that the calls through Get do without.
        // The header is passed by hand because the test is about its exact spelling.
        EXPECT_EQ(Api->Request("GET", "api/settings/branding", {}, {row.Header}).Status, row.Status);
    }
    const std::string form = "grant_type=password&username=" + Server.User() + "&password=" + Server.Password();
    const std::string basic = cvp::standin::Base64Encode(Server.ClientId() + ":" + Server.ClientSecret());
    // The loop variable is a std::string, not a character pointer, so that it can be joined to the
    // literal before it with a plus sign.
    for (const std::string scheme : {"basic", "BASIC"}) {
        SCOPED_TRACE(scheme);
        HttpAnswer a = Api->Request("POST", "connect/token", form, {"Authorization: " + scheme + " " + basic});
        ASSERT_EQ(a.Status, 200) << a.Body;
        // Uses the token just issued, so the lower-case and upper-case Basic logins are shown to
        // give tokens that really work.
        EXPECT_EQ(Api->Request("GET", "api/settings/branding", {},
                               {"Authorization: bearer " + a.Json()["access_token"].get<std::string>()})
                      .Status,
                  200);
    }
}

TEST_F(OstrandServer, JsonAnswersAreGzippedAndUnknownAddressesRefused) {
    HttpAnswer s = Api->Get("structure/entities");
    EXPECT_TRUE(s.Gzipped);
    EXPECT_EQ(s.Header("content-type"), "application/json");
    // The address exists but does not take this method, so the answer is 405 and not 404.
    EXPECT_EQ(Api->SendEmpty("PATCH", "settings/branding").Status, 405);
    // Text that is not a GUID does not reach the lookup of objects: it gets 405, whereas a
    // well-formed GUID without an object gets 404 further down.
    EXPECT_EQ(Api->Get("objects/not-a-guid").Status, 405);
    EXPECT_EQ(Api->Request("GET", "nothing/here").Status, 404);
    // The id is computed from a key that names no object of the demo. It therefore has the right
    // form and tests the lookup itself, whose refusal carries a message.
    HttpAnswer missing = Api->Get("objects/" + DemoObjectId("no such object"));
    EXPECT_EQ(missing.Status, 404);
    EXPECT_TRUE(missing.Json().contains("Message"));
}

TEST_F(OstrandServer, StructureListsClassesWithInheritedAttributesAgain) {
    Json s = Api->Get("structure/entities").Json();
    ASSERT_TRUE(s.is_array());
    // Finds a class by id in the downloaded structure. For an unknown id it records a failure and
    // returns a null value instead of reading past the end, so the checks after it fail in an
    // orderly way.
    auto cls = [&](const std::string& id) {
        auto it = std::find_if(s.begin(), s.end(), [&](const Json& c) { return c["Id"] == id; });
        EXPECT_NE(it, s.end()) << id;
        return it == s.end() ? Json() : *it;
    };
    Json base = cls(DemoClassId("technologicalElement")), pipe = cls(DemoClassId("Pipeline"));
    // A class at the top has level 1 and no Parent key at all; its subclass has level 2 and names
    // the parent by id.
    EXPECT_EQ(base["Level"], 1);
    EXPECT_FALSE(base.contains("Parent"));
    EXPECT_EQ(pipe["Level"], 2);
    EXPECT_EQ(pipe["Parent"]["Id"], base["Id"]);
    ASSERT_FALSE(base["Viewers"].empty());
    EXPECT_EQ(base["Viewers"][0]["Name"], "VIEWER_CHARACTERISTICS");
    // Viewers list attributes by id in the order of display, so the position is part of what is
    // checked.
    EXPECT_EQ(base["Viewers"][0]["Attributes"][1], DemoAttributeId("anMass"));
    auto hasAtt = [](const Json& c, const std::string& id) {
        return std::any_of(c["Attributes"].begin(), c["Attributes"].end(),
                           [&](const Json& a) { return a["Id"] == id; });
    };
    // The mass belongs to the base class and must be listed again in the subclass. The outer
    // diameter belongs to the subclass and must not appear in the base, so attributes are passed
    // down but never up.
    EXPECT_TRUE(hasAtt(base, DemoAttributeId("anMass")));
    EXPECT_TRUE(hasAtt(pipe, DemoAttributeId("anMass")));
    EXPECT_TRUE(hasAtt(pipe, DemoAttributeId("anDiameterOuter")));
    EXPECT_FALSE(hasAtt(base, DemoAttributeId("anDiameterOuter")));
    for (const Json& a : pipe["Attributes"]) {
        EXPECT_TRUE(a["Type"].is_number_integer());
        // A group is optional, but where there is one it must have both a whole-number id and a
        // text name.
        if (a.contains("Group")) {
            EXPECT_TRUE(a["Group"]["Id"].is_number_integer() && a["Group"]["Name"].is_string());
        }
        // The check above has shown that the mass is in this list, so this branch does run.
        if (a["Id"] == DemoAttributeId("anMass")) {
            EXPECT_EQ(a["Unit"]["Name"], "кг");
        }
        if (a["Id"] == DemoAttributeId("anMaterial")) {
            EXPECT_EQ(a["Constraints"][0], (Json{{"Type", 1}, {"EntityId", DemoClassId("Morphology")}}));
        }
    }
    // The class that holds the data-scheme file has to be in the structure too, with its file
    // attribute first, because a client finds the file through these ids.
    Json scheme = cls(cvp::standin::kDataSchemeClass);
    EXPECT_EQ(scheme["Id"], cvp::standin::kDataSchemeClass);
    EXPECT_EQ(scheme["Attributes"][0]["Id"], cvp::standin::kDataSchemeAttribute);
    EXPECT_EQ(scheme["Attributes"][0]["Name"], "#ini-файл");
    EXPECT_EQ(scheme["Attributes"][0]["Type"], 7);
    // names and group ids are unique, or a client that registers them by name fails
    std::set<std::string> names;
    std::map<std::string, std::string> attributeNames;  // name -> id
    std::map<int, std::string> groups;                  // id -> name
    for (const Json& c : s) {
        // The insertion reports false in its second part when the name was already there, which
        // means two classes share it.
        EXPECT_TRUE(names.insert(c["Name"].get<std::string>()).second) << "class name twice: " << c["Name"];
        for (const Json& a : c["Attributes"]) {
            // emplace keeps an entry that already exists, so the iterator points at the first
            // attribute seen under this name. An inherited attribute comes up again with the same
            // id and passes: the mass is listed by both the base class and Pipeline. A different
            // attribute with the same name has another id and fails.
            auto [it, added] = attributeNames.emplace(a["Name"], a["Id"]);
            EXPECT_EQ(it->second, a["Id"]) << "attribute name twice: " << a["Name"];
            if (a.contains("Group")) {
                // Works the same way for groups, keyed by number: one id that appears with two
                // names is a failure.
                auto [g, fresh] = groups.emplace(a["Group"]["Id"].get<int>(), a["Group"]["Name"]);
                EXPECT_EQ(g->second, a["Group"]["Name"]);
            }
        }
    }
}

// The data-scheme file binds every constant it names to an entity of the demo.
TEST_F(OstrandServer, DataSchemeFileBindsEveryConstantToAnExistingEntity) {
    Json obj = Object(cvp::standin::kDataSchemeObject);
    EXPECT_EQ(obj["Entity"]["Id"], cvp::standin::kDataSchemeClass);
    // The file's value holds its name, hash and content id. The text itself is fetched separately
    // by that id.
    Json file = obj["Attributes"][cvp::standin::kDataSchemeAttribute]["Value"];
    ASSERT_EQ(file["Name"], "DataScheme.ini");
    EXPECT_FALSE(file["Hash"].get<std::string>().empty());
    HttpAnswer content = Api->Get("content/" + file["Id"].get<std::string>());
    ASSERT_EQ(content.Status, 200);
    // File content is sent as it is, unlike the JSON answers, which are compressed.
    EXPECT_FALSE(content.Gzipped);

    // parse the ini
    std::map<std::string, std::map<std::string, std::string>> ini;
    std::string section, line;
    std::istringstream in(content.Body);
    while (std::getline(in, line)) {
        // getline splits at the line feed only, so a file with Windows line ends leaves a carriage
        // return that would become part of the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The size check skips an empty pair of brackets. For "[Classes]", nine characters long,
        // the next line takes seven characters from position 1 and gets "Classes". Other lines are
        // split at the first equals sign, so a value may contain more of them, and lines without
        // one are passed over.
        if (line.size() > 2 && line.front() == '[')
            section = line.substr(1, line.size() - 2);
        else if (auto eq = line.find('='); eq != std::string::npos)
            ini[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
    Json structure = Api->Get("structure/entities").Json();
    std::set<std::string> classIds, attributeIds;
    for (const Json& c : structure) {
        classIds.insert(c["Id"]);
        // Inherited attributes are listed under several classes; the set keeps each id once.
        for (const Json& a : c["Attributes"]) attributeIds.insert(a["Id"]);
    }
    // The planner's login names the constants it requires (its test logs in against this demo);
    // here every binding of the file must point at a class, attribute or object that exists.
    for (const char* section : {"Classes", "Attributes", "Objects"}) EXPECT_FALSE(ini[section].empty()) << section;
    for (const auto& [name, id] : ini["Classes"]) EXPECT_TRUE(classIds.count(id)) << name;
    for (const auto& [name, id] : ini["Attributes"]) EXPECT_TRUE(attributeIds.count(id)) << name;
    std::vector<std::string> objectIds;
    // Two constants may point at the same object, so this list can contain an id twice. That is
    // why sets are compared at the end.
    for (const auto& [name, id] : ini["Objects"]) objectIds.push_back(id);
    // the client preloads the required objects with one search by their GUIDs
    Json byGuids = Definition(Json::array());
    // The first condition has logic 0 and the rest have 1, meaning "or". Three ids therefore give
    // 0, 1, 1, and an object matches when it has one of the GUIDs.
    for (size_t i = 0; i < objectIds.size(); ++i)
        byGuids["Conditions"].push_back(
            {{"Type", 15}, {"Direction", 0}, {"Operator", 1}, {"Logic", i ? 1 : 0}, {"Value", objectIds[i]}});
    // The sets must be equal, so each named object has to exist and nothing else may be found.
    std::vector<std::string> found = Api->SearchIds(byGuids);
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()),
              std::set<std::string>(objectIds.begin(), objectIds.end()));
}

// Every constant the program reads, looked up without regard to case as the client does.
TEST_F(OstrandServer, DataSchemeFileNamesEveryConstantTheProgramReads) {
    Json obj = Object(cvp::standin::kDataSchemeObject);
    std::string fileId = obj["Attributes"][cvp::standin::kDataSchemeAttribute]["Value"]["Id"];
    std::string ini = Api->Get("content/" + fileId).Body;
    // Only the names are kept here, because the test above checks the values. Lowering them on the
    // way in, and the wanted names on lookup, lets "RoomNo" and "roomno" meet.
    std::map<std::string, std::set<std::string>> keys;  // section -> lower-case names
    std::string section, line;
    std::istringstream in(ini);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 2 && line.front() == '[')
            section = line.substr(1, line.size() - 2);
        else if (auto eq = line.find('='); eq != std::string::npos)
            keys[section].insert(cvp::standin::Lower(line.substr(0, eq)));
    }
    // The names are written as one string per section. Each piece ends with a space, since
    // neighbouring literals are joined directly and the last name of one line would otherwise run
    // into the first of the next.
    const std::pair<const char*, const char*> read[] = {
        {"Classes",
         "ArchitecturalElement Armature AuxiliaryEquipment buildingDesignSolutions BuildingRO "
         "buildingTTSOption Cable CableRoute categoryTPO CommunicationElement CondensingExpansionEquipment "
         "Construction ConstructionAxis ControlAutomationEquipment Conveyor demolitionSolutionVariant Document "
         "DocumentCorrespondence DocumentPKDPSD Drive ducts ElectricalControlSwitchingEquipment "
         "EngineeringSupportSystemClass EngineeringSystem Equipment Fan Filter folderBuildingSolution "
         "folderBuildingsSolutions folderGeneralSolution folderMark folderRoomSolutions folderTK "
         "folderTKCommon folderTKVariants FragmentOfNFElement Furniture GraphiteElement Heater "
         "HeatExchangeEquipment HeatingEquipment IndustrialUraniumGraphiteReactor InjectionEquipment "
         "LiftingHandlingEquipment Machine Manipulator MeasuringInstrument MetalConstruction "
         "MetalConstructionsOfBioprotection Morphology objectFolder OIAEMark phantom Pipeline PlasticCompound "
         "Plug Plumbing pointRadiationInspectionSubfolder processSolutionVariant ProductionLine projectVE "
         "PumpEquipment Rack RNFReactor Room roomDesignSolutions sectionTKWasteStreamPVariant "
         "siteRadiationEnvironment streamObjectsSet summarySolutionVariant TechnologicalContainer "
         "technologicalElement ThermalInsulation TKPVariant Transformer Turbine wasteStreamSolutionVariant "
         "YAROO "},
        {"Attributes",
         "totalWeight totalVolume totalElementCount estimateWasteContainers estimateWasteNonContainers "
         "activityContributionPercentage alorithmWasteStreamAllocation anAllocationTable anContaminationArea "
         "anContaminationPhantom anContaminationType anDiameterOuter anFacilityElement anFacilityFragments "
         "anLength anMass anMaterial anOIAERules anOIAEUnallocated anOrigin anPhantomVolume anSquare "
         "anThickness anVolume anXVertex anYVertex anZVertex assignOIAEElementsToWasteStream AttachLines "
         "AttachPointX AttachPointY AttachPointZ attChapterReady attComment attCommentCollection "
         "attDocAssemblyAlbumKit attDocDateReceive attDocDateSend attDocDateYear attDocFile attDocIncomNumber "
         "attDocInvNumber attDocLink attDocMeta attDocName attDocOutNumber attDocPageCount attDocRecipient "
         "attDocSender attDocTopicName attFragmentName attReportTAG averageCableDiameer baseTKVariant Building "
         "buildingDesignSolutionsAtt BuildingVolume bundledCables cableMassMeter calcSpecActivityFrom "
         "calcSpecActivityTo calculatedCategoryNuclide calculatedSpecificActivity classOIAE "
         "compositionGammaEmittingIsotopes conditionalDiameter ContractDetailsVE criterionCategorization "
         "criterionWasteType Denomination DesignStageVE elementClassOIAEguid elementsOrFragmentsOIAE "
         "elementTableSectionOIAE Elevation engineeringSupportSystemType engineerSystem equipmentClass "
         "estimatedPrimaryWasteCategory ExecuteDateVE height isotopicCompositionElements isPartBuilding "
         "kindRadionuclide LevelElevation limActivitySolid limUnlimitedActivity LinkedElements "
         "MorphologyMaterials morphologyWaste nuclideVector objectModel phantomEndPointCoordinates "
         "phantomRadius phantomShape phantomStartPointCoordinates phantomType phantomVertexCoordinates "
         "phantomWallThickness phantomXCoordinateFromVertex phantomYCoordinateFromVertex "
         "phantomZCoordinateFromVertex plannedMeasurementType pointCode pointXCoordinate pointYCoordinate "
         "pointZCoordinate ProbePollutionDepth projectObjectVE projectSolutionComment projectVariantsVE "
         "radiationA radionuclide RequiredTKDevelop RoomArea RoomNo SectionTKPAtt site subclassOIAE "
         "TypeOfMedium unfragmentedClasses Unmounted unmountElements unmountSystems wasteFlowCollection "
         "wasteShortName wasteStream wasteStreamSolutionVariantAtt wasteType width "},
        {"Objects",
         "ContaminationTypeDeep oDocuments OIAE oiaeArchitecture oiaeArmature oiaeCables oiaeDuct "
         "oiaeElementsVentilation oiaeInstrumentation oiaeLining oiaeMetal oiaeMetalBio oiaePipeline "
         "oiaePipelineArmature oiaePlasticat OIAETables OIAETablesRules oiaeThermalIsolation oiaeYes oNuclide "
         "oNuclideAlpha oNuclideBeta oNuclideTritium oOIAECategoryFreeUse oOIAECategorySEZ "
         "oOIAEMorphologyHandbook oSolidWasteCategoriesHandbook oVEDesignStageP oVEHandbookNo "
         "oVEHandbookTKStagePWasteStream oVEHandbookYes oVEProject oVEprojectList phantomFullBodied "
         "phantomHollow00 phantomHollow01 phantomHollow10 phantomHollow11 RadioSituation VocTKP "
         "vocTKPRoomCharacteristics wfAlgorithmA wfAlgorithmB "},
    };
    for (const auto& [sec, names] : read) {
        // Reading words from a stream skips the spaces between them, including the one left at the
        // end.
        std::istringstream words(names);
        std::string name;
        size_t count = 0;
        while (words >> name) {
            EXPECT_TRUE(keys[sec].count(cvp::standin::Lower(name))) << sec << ": " << name;
            ++count;
        }
        // Guards the list itself: if a section were emptied or cut short by an edit, the loop
        // above would pass with little or nothing checked.
        EXPECT_GT(count, 40u) << sec;
    }
}

TEST_F(OstrandServer, ObjectCarriesItsValuesInTheClientsForms) {
    Json pipe = Object(DemoObjectId("room101_001"));
    EXPECT_EQ(pipe["Entity"]["Id"], DemoClassId("Room"));
    // The room number is text, so its leading zeros survive. As a number it would come back as 1.
    EXPECT_EQ(pipe["Attributes"][DemoAttributeId("RoomNo")]["Value"], "001");
    EXPECT_EQ(pipe["Attributes"][DemoAttributeId("RoomArea")]["Type"], 1);
    // A number attribute must arrive as a JSON number and not as text, or reading it as a double
    // would throw.
    EXPECT_DOUBLE_EQ(pipe["Attributes"][DemoAttributeId("RoomArea")]["Value"].get<double>(), 64.5);
    EXPECT_TRUE(pipe["Owner"]["Id"].is_number_integer());
    for (const char* date : {"CreationDate", "ModificationDate"}) {
        std::string d = pipe[date];
        // Ten characters of date, the letter T, eight of time and four for the dot and
        // milliseconds make 23. A time zone at the end would make the text longer and fail.
        EXPECT_EQ(d.size(), 23u) << d;  // YYYY-MM-DDThh:mm:ss.fff
        EXPECT_EQ(d[10], 'T');
    }
    Json part = Object(DemoObjectId("bld101A"));
    Json link = part["Attributes"][DemoAttributeId("isPartBuilding")];
    EXPECT_EQ(link["Type"], 8);
    // A link is sent as the id and the name of its target. The whole value is compared, so an
    // additional field would fail as well.
    EXPECT_EQ(link["Value"], (Json{{"Id", DemoObjectId("bld101")}, {"Name", "Здание 101 (реакторное)"}}));
    Json project = Object(DemoObjectId("oVEProject"));
    Json variants = project["Attributes"][DemoAttributeId("projectVariantsVE")];
    // A collection has its own type, and its value is a list whose entries carry the ids of the
    // objects.
    EXPECT_EQ(variants["Type"], 10);
    EXPECT_EQ(variants["Value"][0]["Id"], DemoObjectId("wsVariantBase"));
    // an attribute without a value is left out
    EXPECT_FALSE(Object(DemoObjectId("bld101"))["Attributes"].contains(DemoAttributeId("isPartBuilding")));
}

TEST_F(OstrandServer, ChildrenPathAndBranchDescribeTheTree) {
    Json children = Api->Get("objects/" + DemoObjectId("mark101_0") + "/children").Json();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]["Id"], DemoObjectId("room101_001"));
    // The key is sent only for an object that has children. The leaves further down lack it
    // altogether, so a client must read its absence as false.
    EXPECT_EQ(children[0]["HasChildren"], true);
    EXPECT_EQ(children[0]["Entity"]["Id"], DemoClassId("Room"));
    Json leaves = Api->Get("objects/" + DemoObjectId("room101_001") + "/children").Json();
    ASSERT_FALSE(leaves.empty());
    EXPECT_FALSE(leaves[0].contains("HasChildren"));

    // The path runs from the top object down to the room and includes the room itself as its last
    // entry.
    Json path = Api->Get("objects/" + DemoObjectId("room101_001") + "/path").Json()["AncestorsOrSelf"];
    std::vector<std::string> ids;
    for (const Json& p : path) ids.push_back(p["Id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{DemoObjectId("OIAE"), DemoObjectId("yarooIR50"), DemoObjectId("bld101"),
                                             DemoObjectId("mark101_0"), DemoObjectId("room101_001")}));

    // below the building: one branch with "Children" per level, the room and its siblings as leaves
    Json branch = Api->Get("objects/" + DemoObjectId("bld101") + "/children/" + DemoObjectId("room101_002")).Json();
    EXPECT_EQ(branch["Id"], DemoObjectId("bld101"));
    // Each object on the way to the wanted room is opened with its children, while its siblings
    // are given without them. At this level only the first mark is opened, because the room lies
    // in it.
    const Json& level1 = branch["Children"];
    ASSERT_EQ(level1.size(), 9u);  // two marks, the annex and the six construction axes
    EXPECT_TRUE(level1[0].contains("Children"));
    EXPECT_FALSE(level1[1].contains("Children"));
    EXPECT_FALSE(level1[2].contains("Children"));
    const Json& rooms = level1[0]["Children"];
    ASSERT_EQ(rooms.size(), 2u);
    for (const Json& r : rooms) EXPECT_FALSE(r.contains("Children"));
    EXPECT_EQ(rooms[1]["Id"], DemoObjectId("room101_002"));
    // Both objects exist, but the room is not below this building, so there is no branch to show
    // and the answer is 404.
    EXPECT_EQ(Api->Get("objects/" + DemoObjectId("bld102") + "/children/" + DemoObjectId("room101_002")).Status, 404);
}

TEST_F(OstrandServer, SearchFiltersByClassAndRoot) {
    EXPECT_EQ(Names(Api->SearchIds(Definition({ClassFilter("Construction")}))),
              (std::set<std::string>{"Здание 101 (реакторное)", "Пристройка 101А", "Здание 102 (спецкорпус)",
                                     "Здание 201 (хранилище)"}));
    // A class filter and a root filter must both hold. Of the four constructions in the whole tree
    // three lie below this facility; building 201 lies elsewhere.
    EXPECT_EQ(Api->SearchIds(Definition({ClassFilter("Construction"), RootFilter("yarooIR50")})).size(), 3u);
    EXPECT_EQ(Names(Api->SearchIds(Definition({ClassFilter("YAROO"), RootFilter("OIAE")}))).size(), 2u);
    EXPECT_EQ(Api->SearchIds(Definition({ClassFilter("Room"), RootFilter("bld102")})).size(), 2u);
    EXPECT_EQ(Api->SearchIds(Definition({ClassFilter("Room"), RootFilter("bld101")})).size(), 5u);
    // several class filters are a union
    EXPECT_EQ(Api->SearchIds(Definition({ClassFilter("Pipeline"), ClassFilter("ducts"), RootFilter("bld101")})).size(),
              5u);
    // Objects exist below this root, but none is a room: the answer is empty and not an error.
    EXPECT_TRUE(Api->SearchIds(Definition({ClassFilter("Room"), RootFilter("oVEprojectList")})).empty());
    // A value that is not a GUID and, in the next search, a filter type the server does not know
    // are both refused. Neither is skipped, which would silently widen the search.
    EXPECT_EQ(Api->Search({{"Filters", {{{"Type", 4}, {"Value", "not a guid"}}}}}).Status, 400);
    EXPECT_EQ(Api->Search({{"Filters", {{{"Type", 9}, {"Value", DemoObjectId("OIAE")}}}}}).Status, 400);
}

TEST_F(OstrandServer, SearchConditionsOnAttributesNamesAndGuids) {
    // Makes one condition. The attribute is written only when a key is given, because conditions
    // on names and GUIDs do not refer to one.
    auto cond = [](int type, int op, int logic, Json value, const std::string& attKey = {}) {
        Json c = {{"Type", type}, {"Direction", 1}, {"Operator", op}, {"Logic", logic}, {"Value", std::move(value)}};
        if (!attKey.empty()) c["Attribute"] = DemoAttributeId(attKey);
        return c;
    };
    // the buildings of a facility: constructions without isPartBuilding
    Json buildings = Definition({RootFilter("yarooIR50"), ClassFilter("Construction")},
                                {{{"Type", 1},
                                  {"Direction", 1},
                                  {"Operator", 8},
                                  {"Logic", 0},
                                  {"Attribute", DemoAttributeId("isPartBuilding")}}});
    // The facility has three constructions: buildings 101 and 102 and the annex 101А. Only the
    // annex is linked to a building, so asking for an empty link leaves the two buildings.
    EXPECT_EQ(Names(Api->SearchIds(buildings)),
              (std::set<std::string>{"Здание 101 (реакторное)", "Здание 102 (спецкорпус)"}));
    // All cases search among the same three constructions, so the counts can be checked against
    // each other. One volume is above 10000 and two are at most 9600, which makes three. Two names
    // contain the word for building and one of these has the large volume, so "and" leaves one.
    // The last case excludes the very class the filter asks for and finds nothing.
    struct Case {
        const char* what;
        Json conditions;
        size_t expected;
    } cases[] = {
        {"link equals", {cond(1, 1, 0, DemoObjectId("bld101"), "isPartBuilding")}, 1},
        {"link set", {cond(1, 7, 0, nullptr, "isPartBuilding")}, 1},
        {"= null means empty", {cond(1, 1, 0, "null", "isPartBuilding")}, 2},
        {"number greater", {cond(1, 3, 0, 10000, "BuildingVolume")}, 1},
        {"number at most", {cond(1, 6, 0, 9600, "BuildingVolume")}, 2},
        {"name", {cond(2, 1, 0, "Пристройка 101А")}, 1},
        {"name contains", {cond(2, 10, 0, "Здание")}, 2},
        {"guid or guid", {cond(15, 1, 0, DemoObjectId("bld101")), cond(15, 1, 1, DemoObjectId("bld102"))}, 2},
        {"and", {cond(2, 10, 0, "Здание"), cond(1, 3, 2, 10000, "BuildingVolume")}, 1},
        {"class is not", {{{"Type", 5}, {"Operator", 2}, {"Logic", 0}, {"Attribute", DemoClassId("Construction")}}}, 0},
    };
    // The name of the case goes into the message, since all of them fail at the same line.
    for (const auto& c : cases)
        EXPECT_EQ(
            Api->SearchIds(Definition({ClassFilter("Construction"), RootFilter("yarooIR50")}, c.conditions)).size(),
            c.expected)
            << c.what;

    // nested conditions: the phantoms whose element link points at a given object
    Json nested = Definition(
        {RootFilter("RadioSituation"), ClassFilter("phantom")},
        {{{"Type", 1},
          {"Direction", 1},
          {"Operator", 12},
          {"Logic", 0},
          {"Attribute", DemoAttributeId("elementsOrFragmentsOIAE")},
          {"Conditions",
           {{{"Type", 15}, {"Direction", 0}, {"Operator", 1}, {"Logic", 0}, {"Value", DemoObjectId("pumpGCN1")}}}}}});
    EXPECT_EQ(Api->SearchIds(nested).size(), 1u);
    // The same search with another target must find nothing. This shows that the inner condition
    // is really applied, and that the one hit above did not come from the filters alone.
    nested["Conditions"][0]["Conditions"][0]["Value"] = DemoObjectId("bld101");
    EXPECT_TRUE(Api->SearchIds(nested).empty());
    // a link to a room matched through its attribute
    Json byRoom =
        Definition({ClassFilter("roomDesignSolutions")}, {cond(1, 1, 0, DemoObjectId("room101_001"), "site")});
    // Here the link is matched directly by the GUID of its target, without an inner condition.
    EXPECT_EQ(Api->SearchIds(byRoom).size(), 1u);
    EXPECT_EQ(Api->Search(Definition({}, {cond(1, 1, 0, 1, "")})).Status, 400);
}

TEST_F(OstrandServer, SearchPagesAreStableAndCarryTheTotal) {
    Json all = Definition({RootFilter("OIAE")});
    // Serves as the reference for the small pages below. It must hold the whole answer, so the
    // demo may have at most 100 objects below this root; with more, the lists compared at the end
    // would differ in length.
    Json first = Api->Search(all, 0, 100).Json();
    int total = first["Total"];
    // Makes sure that several pages are needed: with 41 objects and seven to a page there are six.
    ASSERT_GT(total, 40);
    std::vector<std::string> paged;
    for (int skip = 0; skip < total; skip += 7) {
        Json page = Api->Search(all, skip, 7).Json();
        EXPECT_EQ(page["Total"], total);
        // All pages are full except perhaps the last. With a total of 50, the page at 49 holds
        // min(7, 1) = 1 entry.
        EXPECT_EQ(page["Result"].size(), static_cast<size_t>(std::min(7, total - skip)));
        for (const Json& r : page["Result"]) {
            EXPECT_EQ(r["Id"], r["Object"]["Id"]);
            paged.push_back(r["Id"]);
        }
    }
    std::vector<std::string> once;
    for (const Json& r : first["Result"]) once.push_back(r["Id"]);
    // Comparing the lists in order proves that the pages neither repeat nor skip an object and
    // that the order stays the same from one request to the next.
    EXPECT_EQ(paged, once);
    // Taking zero entries is allowed and gives a client the total alone.
    Json count = Api->Search(all, 0, 0).Json();
    EXPECT_EQ(count["Total"], total);
    EXPECT_TRUE(count["Result"].empty());
    // The negative skip would be bad input too, but the token is also wrong and the answer is 401,
    // so the token is checked first.
    EXPECT_EQ(Api->Request("POST", "api/objects/search?Skip=-1&Take=5", "{}", {"Authorization: Bearer x"}).Status, 401);
}

TEST_F(OstrandServer, CreatedAndChangedObjectsPersistAcrossARestart) {
    const std::string parent = DemoObjectId("mark101_6");
    // The id sent is the zero GUID; the real one is read from the answer and used from then on.
    // The class name sent is a filler, and the class is told by its id.
    HttpAnswer created = Api->Send("POST", "objects?parent=" + parent,
                                   {{"Id", cvp::standin::kZeroGuid},
                                    {"Name", "103 Новое помещение"},
                                    {"Entity", {{"Id", DemoClassId("Room")}, {"Name", "forvalidation"}}}});
    ASSERT_EQ(created.Status, 200) << created.Body;
    std::string id = created.Json()["Id"];
    EXPECT_EQ(created.Json()["Entity"]["Id"], DemoClassId("Room"));
    // The owner is not part of the request. The server takes it from the user behind the token.
    EXPECT_EQ(created.Json()["Owner"]["Name"], Server.User());

    Json values = Json::array({
        {{"Id", DemoAttributeId("RoomNo")}, {"Type", 2}, {"Name", "forvalidation"}, {"Value", "103"}},
        {{"Id", DemoAttributeId("RoomArea")}, {"Type", 1}, {"Name", "forvalidation"}, {"Value", 12.5}},
    });
    HttpAnswer put = Api->Send("PUT", "objects/" + id + "/attributes", values);
    ASSERT_EQ(put.Status, 200) << put.Body;
    // The answer repeats the stored values in the order in which they were sent, with nothing but
    // id and value.
    EXPECT_EQ(put.Json(), (Json::array({{{"Id", DemoAttributeId("RoomNo")}, {"Value", "103"}},
                                        {{"Id", DemoAttributeId("RoomArea")}, {"Value", 12.5}}})));
    // The name contains a space, an ampersand, an equals sign, a hash and a plus, all of which
    // mean something in a query. It comes back whole only if the client escapes it and the server
    // decodes it correctly.
    std::string newName = "103 Кладовая & склад=1 #2 +";
    EXPECT_EQ(Api->SendEmpty("PUT", "objects/" + id + "/name?new=" + HttpClient::Escape(newName)).Json()["Result"],
              "Ok");
    // Moves the room from the mark it was created in to another, so the path read after the
    // restart shows the new parent and not the first one.
    EXPECT_EQ(Api->SendEmpty("PUT", "objects/" + id + "/parent?parentId=" + DemoObjectId("mark101_0")).Status, 200);

    Server.Restart();  // the session goes on: the token outlives the restart
    Json obj = Object(id);
    EXPECT_EQ(obj["Name"], newName);
    EXPECT_EQ(obj["Attributes"][DemoAttributeId("RoomNo")]["Value"], "103");
    Json path = Api->Get("objects/" + id + "/path").Json()["AncestorsOrSelf"];
    // The last entry of the path is the object itself, so the one before it is the parent.
    EXPECT_EQ(path[path.size() - 2]["Id"], DemoObjectId("mark101_0"));

    // clearing a value removes it; deleting removes the object and its subtree
    Json clear =
        Json::array({{{"Id", DemoAttributeId("RoomNo")}, {"Type", 2}, {"Name", "forvalidation"}, {"Value", nullptr}}});
    // The answer confirms the removal with a null value, while the object read next leaves the
    // attribute out altogether.
    EXPECT_EQ(Api->Send("PUT", "objects/" + id + "/attributes", clear).Json()[0]["Value"], nullptr);
    EXPECT_FALSE(Object(id)["Attributes"].contains(DemoAttributeId("RoomNo")));
    // Only the building is named in the request, and its room must be gone as well. The room
    // created by this test lies in another building and must remain.
    EXPECT_EQ(Api->SendEmpty("DELETE", "objects/" + DemoObjectId("bld102")).Status, 200);
    EXPECT_EQ(Api->Get("objects/" + DemoObjectId("room102_b01")).Status, 404);
    EXPECT_EQ(Api->Get("objects/" + id).Status, 200);
}

TEST_F(OstrandServer, ChangesWithBadInputAreRefusedAndChangeNothing) {
    const std::string room = DemoObjectId("room101_001");
    // Sends a valid room number first and the bad value second. If the server stored values one by
    // one until the first error, the number 999 would remain, and the check after these calls
    // would find it.
    auto put = [&](const std::string& att, Json value) {
        return Api
            ->Send("PUT", "objects/" + room + "/attributes",
                   Json::array({{{"Id", DemoAttributeId("RoomNo")}, {"Type", 2}, {"Value", "999"}},
                                {{"Id", att}, {"Value", std::move(value)}}}))
            .Status;
    };
    EXPECT_EQ(put(DemoAttributeId("RoomArea"), "not a number"), 400);
    EXPECT_EQ(put(DemoAttributeId("anMass"), 5), 400);  // not an attribute of rooms
    // The token in this file value was never issued by an upload, so there is no content to
    // attach.
    EXPECT_EQ(put(DemoAttributeId("objectModel"), {{"TempToken", "nope"}, {"Hash", ""}}), 400);
    EXPECT_EQ(Object(room)["Attributes"][DemoAttributeId("RoomNo")]["Value"], "001");
    // The escaped name is two spaces: it is present in the query but blank, and a blank name is
    // refused.
    EXPECT_EQ(Api->SendEmpty("PUT", "objects/" + room + "/name?new=%20%20").Status, 400);
    // The room lies inside this building, so the move would make the building its own descendant
    // and cut both off from the tree.
    EXPECT_EQ(Api->SendEmpty("PUT", "objects/" + DemoObjectId("bld101") + "/parent?parentId=" + room).Status, 400);
    // The GUID is valid and in use, but it belongs to an object and not to a class.
    EXPECT_EQ(Api->Send("POST", "objects?parent=" + room,
                        {{"Id", cvp::standin::kZeroGuid}, {"Name", "x"}, {"Entity", {{"Id", DemoObjectId("OIAE")}}}})
                  .Status,
              400);
    // The body is broken JSON and the token is wrong. The answer is 401, so the body does not
    // matter until the token has been accepted.
    EXPECT_EQ(
        Api->Request("PUT", "api/objects/" + room + "/attributes", "[{broken", {"Authorization: Bearer x"}).Status,
        401);
}

TEST_F(OstrandServer, DatesAreStoredInTheClientsForm) {
    // Holds the path of the first document found, ready to be extended. The demo must contain at
    // least one document of this class, or the index would be out of range.
    const std::string doc = "objects/" + Api->SearchIds(Definition({ClassFilter("DocumentCorrespondence")}))[0];
    Json put =
        Api->Send(
               "PUT", doc + "/attributes",
               Json::array(
                   {{{"Id", DemoAttributeId("attDocDateSend")}, {"Type", 3}, {"Value", "2021-03-04T05:06:07.123Z"}}}))
            .Json();
    // The milliseconds and the Z of the sent date are dropped, and the answer shows the value as
    // it is stored.
    EXPECT_EQ(put[0]["Value"], "2021-03-04T05:06:07");
    // A date with an offset from UTC is refused: cutting off the +03:00 as the Z is cut off above
    // would change the moment it stands for.
    EXPECT_EQ(
        Api->Send("PUT", doc + "/attributes",
                  Json::array({{{"Id", DemoAttributeId("attDocDateSend")}, {"Value", "2021-03-04T05:06:07+03:00"}}}))
            .Status,
        400);
}

TEST_F(OstrandServer, CollectionsOfLinksAndOfObjects) {
    const std::string project = DemoObjectId("oVEProject");
    const std::string variants = DemoAttributeId("projectVariantsVE");
    // The common part of the address; the calls below add the page they want.
    std::string tail = "objects/" + project + "/collections?attributeId=" + variants;
    Json page = Api->Get(tail + "&Skip=0&Take=100").Json();
    ASSERT_EQ(page["Total"], 1);
    EXPECT_EQ(page["Result"][0]["Object"]["Id"], DemoObjectId("wsVariantBase"));
    // An entry of a collection has an id of its own, separate from the id of the object it refers
    // to. Removing an entry takes this id.
    std::string firstLink = page["Result"][0]["Id"];
    EXPECT_TRUE(cvp::standin::IsGuid(firstLink));

    // add references to two more objects of the right class
    std::vector<std::string> more = Api->SearchIds(Definition({ClassFilter("processSolutionVariant")}));
    more.push_back(DemoObjectId("wsVariantBase"));  // already there: answered with its link
    std::string targets;
    for (const auto& t : more) targets += "&targets=" + t;
    HttpAnswer added =
        Api->SendEmpty("POST", "objects/" + project + "/refCollections?attributeId=" + variants + targets);
    ASSERT_EQ(added.Status, 200) << added.Body;
    ASSERT_EQ(added.Json().size(), 2u);
    // Answers come in the order of the targets. The second target was in the collection before, so
    // its existing link is returned and no second one is made; the total therefore grows from 1 to
    // 2, not 3.
    EXPECT_EQ(added.Json()[1]["Id"], firstLink);
    EXPECT_EQ(Api->Get(tail + "&Skip=0&Take=100").Json()["Total"], 2);
    // Skipping one entry leads to the new reference, so entries stay in the order in which they
    // were added.
    EXPECT_EQ(Api->Get(tail + "&Skip=1&Take=1").Json()["Result"][0]["Object"]["Id"], more[0]);
    EXPECT_EQ(Api->SendEmpty("DELETE", "objects/" + project + "/collections/" + firstLink).Status, 200);
    EXPECT_EQ(Api->Get(tail + "&Skip=0&Take=100").Json()["Total"], 1);
    EXPECT_EQ(Api->Get("objects/" + DemoObjectId("wsVariantBase")).Status, 200);  // a reference leaves its object
    // The link is already gone, so deleting it a second time is an error and does not count as
    // success.
    EXPECT_EQ(Api->SendEmpty("DELETE", "objects/" + project + "/collections/" + firstLink).Status, 404);

    // an object collection: the item is made by the server and goes with its link
    const std::string comments = DemoAttributeId("attCommentCollection");
    // Describes a whole object with its attributes keyed by id. The zero GUID leaves the choice of
    // the real id to the server.
    Json item = {
        {"Id", cvp::standin::kZeroGuid},
        {"Name", "forvalidation"},
        {"Entity", {{"Id", DemoClassId("comment")}, {"Name", "forvalidation"}}},
        {"Attributes",
         {{DemoAttributeId("attComment"),
           {{"Id", DemoAttributeId("attComment")}, {"Type", 6}, {"Name", "forvalidation"}, {"Value", "Проверить"}}}}}};
    HttpAnswer made = Api->Send("POST", "objects/" + project + "/collections?attributeId=" + comments, item);
    ASSERT_EQ(made.Status, 200) << made.Body;
    Json m = made.Json();
    EXPECT_EQ(m["Object"]["Attributes"][DemoAttributeId("attComment")]["Value"], "Проверить");
    // The attribute shows up in the project once the collection has an item. After the item is
    // removed it is left out again, like other attributes without a value.
    EXPECT_TRUE(Object(project)["Attributes"].contains(comments));
    std::string itemId = m["Object"]["Id"];
    // The request names the link and not the item. Unlike a reference, an item of an object
    // collection is deleted together with its link, which the 404 below confirms.
    EXPECT_EQ(Api->SendEmpty("DELETE", "objects/" + project + "/collections/" + m["Id"].get<std::string>()).Status,
              200);
    EXPECT_EQ(Api->Get("objects/" + itemId).Status, 404);
    EXPECT_FALSE(Object(project)["Attributes"].contains(comments));
    // a collection of the wrong kind is refused
    EXPECT_EQ(Api->Send("POST", "objects/" + project + "/collections?attributeId=" + variants, item).Status, 400);
}

TEST_F(OstrandServer, UploadedContentIsAttachedAndDownloadedRaw) {
    // the multipart form exactly as the client builds it
    std::string boundary = "1A2B3C4D_cv_boundary";
    // The content has a zero byte in the middle and a line that begins like a boundary, so reading
    // it as a C string or cutting it at the first two dashes would damage it.
    const char raw[] = "binary\0data\r\n--not-a-boundary\r\n";
    // The length is given explicitly, because a string made from the pointer alone would end at
    // the zero byte, after "binary". One is subtracted to leave out the terminator that the
    // compiler adds.
    std::string data(raw, sizeof raw - 1);
    // The parts are joined as strings with a known length, so the zero byte survives here too. The
    // file name is not ASCII, which tests that it is read as it was sent.
    std::string body = "--" + boundary +
                       "\r\nContent-disposition: form-data; filename=\"отчёт.docx\"\r\n"
                       "Content-Type: application/octet-stream\r\n\r\n" +
                       data + "\r\n--" + boundary + "--\r\n\r\n";
    HttpAnswer up = Api->Request("POST", "api/content", body,
                                 {"Authorization: Bearer " + Api->Token(), "Accept-Encoding: gzip",
                                  "Content-Type: multipart/form-data; boundary=" + boundary});
    ASSERT_EQ(up.Status, 200) << up.Body;
    Json token = up.Json();
    EXPECT_EQ(token["Name"], "отчёт.docx");
    EXPECT_EQ(token["Extension"], "docx");
    // The temporary token already works as a content id, before the file is attached to an object.
    HttpAnswer temp = Api->Get("content/" + token["TempToken"].get<std::string>());
    EXPECT_EQ(temp.Body, data);
    EXPECT_FALSE(temp.Gzipped);

    const std::string doc = "objects/" + Api->SearchIds(Definition({ClassFilter("DocumentCorrespondence")}))[0];
    // The whole answer to the upload is passed on as the value of the file attribute. This is how
    // the temporary content becomes a file of the document.
    Json put =
        Api->Send(
               "PUT", doc + "/attributes",
               Json::array(
                   {{{"Id", DemoAttributeId("attDocFile")}, {"Type", 7}, {"Name", "forvalidation"}, {"Value", token}}}))
            .Json();
    // Attaching gives the file an id and a version, starting at 1. The same bytes must now be
    // available under the new id.
    Json file = put[0]["Value"];
    EXPECT_EQ(file["Name"], "отчёт.docx");
    EXPECT_EQ(file["Version"], 1);
    EXPECT_EQ(Api->Get("content/" + file["Id"].get<std::string>()).Body, data);
    // "objects/" is eight characters long, so the rest of the path is the bare GUID that Object
    // expects.
    EXPECT_EQ(Object(doc.substr(8))["Attributes"][DemoAttributeId("attDocFile")]["Value"], file);
    EXPECT_EQ(Api->Get("content/" + DemoObjectId("no file")).Status, 404);
    // The boundary in the header does not occur in the body, so no part can be found and the
    // upload is refused.
    EXPECT_EQ(Api->Request("POST", "api/content", "no parts",
                           {"Authorization: Bearer " + Api->Token(), "Content-Type: multipart/form-data; boundary=xyz"})
                  .Status,
              400);
}

TEST_F(OstrandServer, RequestsOnUnknownOrUnfitTargetsAreRefused) {
    // A well-formed id without an object, so the cases that use it test the lookup and not the
    // form of the address.
    const std::string missing = DemoObjectId("no such object");
    const std::string room = DemoObjectId("room101_001");
    const std::string project = DemoObjectId("oVEProject");
    const std::string variants = DemoAttributeId("projectVariantsVE");
    // Each case pairs a request with the status it must get. A missing object, parent, target or
    // link gives 404. A parameter that is absent or malformed, or an attribute that does not fit
    // the object or is not a collection, gives 400. The search address exists only for POST, so
    // GET gives 405.
    struct Case {
        const char* method;
        std::string path;
        long status;
    } cases[] = {
        {"DELETE", "objects/" + missing, 404},
        {"GET", "objects/" + missing + "/children", 404},
        {"GET", "objects/" + missing + "/path", 404},
        {"PUT", "objects/" + missing + "/name?new=x", 404},
        {"PUT", "objects/" + room + "/name", 400},
        {"PUT", "objects/" + room + "/parent?parentId=" + missing, 404},
        {"GET", "objects/" + room + "/collections?attributeId=" + variants, 400},  // not an attribute of rooms
        {"GET", "objects/" + project + "/collections?attributeId=" + DemoAttributeId("ExecuteDateVE"), 400},
        {"GET", "objects/" + project + "/collections", 400},                              // no attributeId
        {"POST", "objects/" + project + "/refCollections?attributeId=" + variants, 400},  // no targets
        {"POST", "objects/" + project + "/refCollections?attributeId=" + variants + "&targets=" + missing, 404},
        {"DELETE", "objects/" + project + "/collections/" + missing, 404},
        {"GET", "objects/search", 405},
        {"POST", "objects/search?Take=many", 400},
    };
    for (const auto& c : cases) {
        HttpAnswer a = Api->SendEmpty(c.method, c.path);
        EXPECT_EQ(a.Status, c.status) << c.method << " " << c.path << ": " << a.Body;
        // A refusal must also carry a JSON body with a message, whatever its status, since a
        // client shows that text.
        EXPECT_TRUE(a.Json().contains("Message")) << c.path;
    }
    // Adding the missing target must not have left a link behind, so the collection still has the
    // single entry it has in the demo.
    EXPECT_EQ(
        Api->Get("objects/" + project + "/collections?attributeId=" + variants + "&Skip=0&Take=100").Json()["Total"],
        1);  // nothing above changed the collection
}
