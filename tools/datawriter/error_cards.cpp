#include "datawriter/error_cards.h"

namespace demodata {

namespace {

struct Label {
    int id;
    const char* text;
};
// The lost-cabinet notice (934) names the error it stands for.
const Label l_labels[] = {
    {2058, "ERROR 11"},
    {2059, "ERROR 12"},
    {2266, "ERROR 1001"},
    {2263, "ERROR 1002"},
    {2264, "ERROR 1003"},
    {2040, "ERROR 1011"},
    {2042, "ERROR 1012"},
    {507, "CAUTION 1021"},
    {2469, "ERROR 1101"},
    {2468, "ERROR 1102"},
    {2467, "ERROR 1103"},
    {2472, "ERROR 1104"},
    {2471, "ERROR 1105"},
    {2660, "ERROR 1111"},
    {2661, "ERROR 1112"},
    {23, "ERROR 1113"},
    {2663, "ERROR 1114"},
    {43, "ERROR 1115"},
    {142, "ERROR 1121"},
    {145, "ERROR 1122"},
    {144, "ERROR 1123"},
    {140, "ERROR 1124"},
    {993, "ERROR 1201"},
    {994, "ERROR 1202"},
    {827, "ERROR 1211"},
    {826, "ERROR 1212"},
    {825, "ERROR 1213"},
    {830, "ERROR 1214"},
    {829, "ERROR 1215"},
    {1417, "ERROR 1221"},
    {1415, "ERROR 1222"},
    {1416, "ERROR 1223"},
    {1418, "ERROR 1224"},
    {1419, "ERROR 1225"},
    {1226, "ERROR 1301"},
    {1229, "ERROR 1302"},
    {1228, "ERROR 1303"},
    {1231, "ERROR 1304"},
    {1230, "ERROR 1305"},
    {1233, "ERROR 1306"},
    {934, "ERROR 1306"},
};

}  // namespace

const char* errorCardLabel(int global_id)
{
    for (const Label& l : l_labels) {
        if (l.id == global_id) {
            return l.text;
        }
    }
    return nullptr;
}

}  // namespace demodata
