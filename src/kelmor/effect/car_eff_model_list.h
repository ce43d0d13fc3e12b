#pragma once

#include <map>
#include <string>

#include "base/singleton.h"

class clDrawObject;
class clDrawPrimitive;

// The models and primitives the car effects and the effect pools draw, loaded
// once per race by file name and shared by every user. Users keep the
// pointers and never delete them.
class clCarEffModelList : public teSingleton<clCarEffModelList> {
public:
    static void create();
    ~clCarEffModelList() override;

    clDrawObject* createObject(const char* hname);
    clDrawPrimitive* createPrimitive(const char* hname);

    int getObjectNum() const { return int(m_draw_object_list.size()); }
    int getPrimitiveNum() const { return int(m_draw_primitive_list.size()); }

private:
    clCarEffModelList() {}

    std::map<std::string, clDrawObject*> m_draw_object_list;
    std::map<std::string, clDrawPrimitive*> m_draw_primitive_list;
};
