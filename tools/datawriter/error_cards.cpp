#include "datawriter/error_cards.h"

#include <map>
#include <cctype>
#include <string>

#include "kernel/error_disp.h"

namespace demodata {

namespace {

// The kind and number on one line, the message under it, upper-cased for
// the card's capitals; the lost-cabinet notice (934) is error 1306's.
std::map<int, std::string> labels()
{
    std::map<int, std::string> m;
    for (int i = 0; i < ERROR_ID_TERMINAL; ++i) {
        const emErrorId id = emErrorId(i);
        const int image = clErrorDisp::getImageId(id);
        if (image == 0 || clErrorDisp::getPrefix(id) == nullptr) {
            continue;
        }
        std::string text = std::string(clErrorDisp::getPrefix(id)) + " " +
                           std::to_string(clErrorDisp::getErrorCode(id)) + "\n" + clErrorDisp::getMessage(id);
        for (char& c : text) {
            c = char(std::toupper(static_cast<unsigned char>(c)));
        }
        m[image] = text;
        if (id == ERROR_ID_1306) {
            m[934] = text;
        }
    }
    return m;
}

}  // namespace

const char* errorCardLabel(int global_id)
{
    static const std::map<int, std::string> m = labels();
    auto at = m.find(global_id);
    return at == m.end() ? nullptr : at->second.c_str();
}

}  // namespace demodata
