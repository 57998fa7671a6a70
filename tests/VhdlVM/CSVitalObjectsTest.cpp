// The VITAL objects: the factory's numbers and classes, the slots each object reads against
// the declarations that carry its number, clones, and the transition-dependent delay
// choice that the wire and path delays share.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "VhdlVM/CSAccelIds.h"
#include "VhdlVM/CSStdLogicCodes.h"
#include "VhdlVM/CSVitalDelays.h"
#include "VhdlVM/CSVitalObjects.h"

namespace {

struct Deleter {
    void operator()(CSVitalObject *object) const { delete object; }
};
using Object = std::unique_ptr<CSVitalObject, Deleter>;

// Every number with an object and the class it makes.
const std::map<int, std::string> kClasses = {
    {0, "CSVitalExtendToFillDelay"}, {1, "CSVitalExtendToFillDelay01"},
    {2, "CSVitalExtendToFillDelay01Z"}, {3, "CSVitalCalcDelay"},
    {4, "CSVitalCalcDelay01"}, {5, "CSVitalCalcDelay01Z"},
    {6, "CSVitalWireDelay"}, {7, "CSVitalWireDelay01"},
    {8, "CSVitalWireDelay01Z"}, {12, "CSVitalSignalDelay"},
    {32, "CSVitalBUF"}, {33, "CSVitalBUFIF0"}, {34, "CSVitalBUFIF1"}, {35, "CSVitalIDENT"},
    {36, "CSVitalINV"}, {37, "CSVitalINVIF0"}, {38, "CSVitalINVIF1"}, {39, "CSVitalAND"},
    {40, "CSVitalOR"}, {41, "CSVitalXOR"}, {42, "CSVitalNAND"}, {43, "CSVitalNOR"},
    {44, "CSVitalXNOR"}, {45, "CSVitalAND2"}, {46, "CSVitalOR2"}, {47, "CSVitalXOR2"},
    {48, "CSVitalNAND2"}, {49, "CSVitalNOR2"}, {50, "CSVitalXNOR2"}, {51, "CSVitalAND3"},
    {52, "CSVitalOR3"}, {53, "CSVitalXOR3"}, {54, "CSVitalNAND3"}, {55, "CSVitalNOR3"},
    {56, "CSVitalXNOR3"}, {57, "CSVitalAND4"}, {58, "CSVitalOR4"}, {59, "CSVitalXOR4"},
    {60, "CSVitalNAND4"}, {61, "CSVitalNOR4"}, {62, "CSVitalXNOR4"}, {63, "CSVitalMUX"},
    {64, "CSVitalMUX2"}, {65, "CSVitalMUX4"}, {66, "CSVitalMUX8"}, {67, "CSVitalDECODER"},
    {68, "CSVitalDECODER2"}, {69, "CSVitalDECODER4"}, {70, "CSVitalDECODER8"},
    {71, "CSVitalTruthTableV"}, {72, "CSVitalTruthTable"}, {73, "CSVitalStateTableV"},
    {74, "CSVitalStateTable"}, {75, "CSVitalResolve"}, {136, "CSVitalResolve2000"},
};

TEST(CSVitalObjects, EachNumberMakesItsClassAndNoOtherNumberMakesOne)
{
    korvantest::ScopedThrowingExit exits;
    for (int number = 0; number <= 140; ++number) {
        const auto expected = kClasses.find(number);
        if (expected == kClasses.end()) {
            EXPECT_EQ(CSVitalSlotKinds(number), nullptr) << number;
            continue;
        }
        const Object object(CSVitalNewObject(number));
        ASSERT_NE(object, nullptr) << number;
        EXPECT_STREQ(object->GetClassName(), expected->second.c_str()) << number;
        // The slots read fit the object's words; every object is bigger than its words.
        const char *kinds = CSVitalSlotKinds(number);
        ASSERT_NE(kinds, nullptr) << number;
        EXPECT_LE(static_cast<int>(std::strlen(kinds)), object->GetSlotCount()) << number;
        EXPECT_GE(object->GetSize(),
                  static_cast<int>(sizeof(void *)) * (object->GetSlotCount() + 2))
            << number;
        EXPECT_EQ(object->IsWireDelay(), number == 6 || number == 7 || number == 8 || number == 12)
            << number;
    }
}

TEST(CSVitalObjects, AnUnknownNumberIsAnInternalErrorAndMakesNothing)
{
    korvantest::ScopedThrowingExit exits;
    for (int number : {18, 31, 76, 127, 134, 137}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_THROW(CSVitalNewObject(number), korvantest::ExitCalled) << number;
        const std::string output =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_NE(output.find("illegal vital function " + std::to_string(number)),
                  std::string::npos)
            << output;
    }
}

// The parameters of each declaration that carries a number with an object, by class, then a
// function's result: what the object reads its slots as.
TEST(CSVitalObjects, EveryDeclarationOfANumberBindsTheSlotsItsObjectReads)
{
    int checked = 0;
    for (const CSAccelSubprogram &row : CSAccelSubprograms) {
        if (row.package != CSAccelVital || !CSVitalSlotKinds(row.number))
            continue;
        std::string kinds;
        std::istringstream params(row.params);
        for (std::string param; std::getline(params, param, ',');) {
            if (param.rfind("signal:", 0) == 0)
                kinds += 's';
            else if (param.rfind("variable:", 0) == 0)
                kinds += 'v';
            else
                kinds += 'c';
        }
        if (*row.result)
            kinds += 'r';
        EXPECT_EQ(kinds, CSVitalSlotKinds(row.number))
            << row.designator << " [" << row.params << "] number " << row.number;
        ++checked;
    }
    // Both editions declare the subprogram of every object, except that each declares only
    // its own VitalResolve.
    EXPECT_EQ(checked, 2 * 55 - 2);
}

TEST(CSVitalObjects, AListDuplicatesItsObjectsInOrderAsClones)
{
    CSVitalObjects list;
    for (int number : {32, 6, 71})
        list.Add(CSVitalNewObject(number));
    list.GetAt(0)->SetSlot(1, &list);
    const std::unique_ptr<CSVitalObjects> copy = list.Dup();
    ASSERT_EQ(copy->GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(copy->GetAt(i), list.GetAt(i));
        EXPECT_STREQ(copy->GetAt(i)->GetClassName(), list.GetAt(i)->GetClassName());
    }
    // The copy starts bound where the model was, until its own bindings run.
    EXPECT_EQ(copy->GetAt(0)->GetSlot(1), &list);
    EXPECT_EQ(copy->GetAt(3), nullptr);
}

// The delay of each transition from its table, with rise 1, fall 2 (and 0z 3, z1 4, 1z 5,
// z0 6) units; the rows are the new values U X 0 1 Z W L H -, the columns the old ones.
TEST(CSVitalObjects, TransitionDelaysFollowTheirTables)
{
    const int64_t two[2] = {1, 2};
    const int64_t six[6] = {1, 2, 3, 4, 5, 6};
    const char *const delays01[9] = {"221212122", "221212122", "222222222", "111111111",
                                     "221222122", "221212122", "222222222", "111111111",
                                     "221212122"};
    const char *const delays01Z[9] = {"221242122", "221242122", "662266226", "441144114",
                                      "553555355", "221242122", "662266226", "441144114",
                                      "221242122"};
    for (int to = 0; to < kCSStdULogicValues; ++to) {
        for (int from = 0; from < kCSStdULogicValues; ++from) {
            EXPECT_EQ(CSVitalCalcDelay01Value(to, from, two), delays01[to][from] - '0')
                << to << " from " << from;
            EXPECT_EQ(CSVitalCalcDelay01ZValue(to, from, six), delays01Z[to][from] - '0')
                << to << " from " << from;
        }
    }
}

} // namespace
