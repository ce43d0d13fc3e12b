#pragma once

#include <vector>

#include "kelmor/car/car_object_param.h"
#include "base/singleton.h"

class clCarDisp;

// Car displays shared by the users of one car: the loading screen prepares
// the displays of a race's player cars and each player car actor takes its
// prepared display. Keyed by player slot, car and cabinet colour, with a count
// of users. Main thread only.
class clCarDispContainer : public teSingleton<clCarDispContainer> {
public:
    struct stCarDispObject {
        nsKelmorGameDef::emPlayerId m_player_id;
        nsKelmorGameDef::emCarId m_car_id;
        nsKelmorGameDef::emCabinetColor m_car_color;
        clCarDisp* m_car_disp;
        int m_ref_count;
    };

    static void create();
    ~clCarDispContainer() override;

    static void create(const clCarObjectParam& hparam) { getInstance().create_(hparam); }
    static clCarDisp* get(const clCarObjectParam& hparam) { return getInstance().get_(hparam); }
    static void release(const clCarObjectParam& hparam) { getInstance().release_(hparam); }

    void create_(const clCarObjectParam& hparam);
    clCarDisp* get_(const clCarObjectParam& hparam);
    void release_(const clCarObjectParam& hparam);

    const std::vector<stCarDispObject>& getList() const { return m_car_disp_object; }

private:
    clCarDispContainer() {}
    stCarDispObject* find_(const clCarObjectParam& hparam);

    std::vector<stCarDispObject> m_car_disp_object;
    // Displays handed out off the main thread, outside the shared list.
    std::vector<clCarDisp*> m_refused;
};
