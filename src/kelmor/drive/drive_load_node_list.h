#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "carcore/vector3f.h"
#include "base/game_def-kelmor.h"
#include "base/singleton.h"
#include "nn/nnobject.h"

class clDriveMesh;

// What a computer driver does with its speed when it reaches a pass point
// (km/h): keep below, keep above, or keep between.
enum emPassPointStatusMode {
    PPSM_MODE0 = 0,  // high_speed_limit
    PPSM_MODE1 = 1,  // low_speed_limit
    PPSM_MODE2 = 2,  // high_speed_limit, low_speed_limit
    PPSM_TERMINAL = 3,
};

struct stPassPointStatus {
    emPassPointStatusMode mode;
    union {
        struct {
            float high_speed_limit;
            float pad1;
            float pad2;
        } mode0;
        struct {
            float low_speed_limit;
            float pad1;
            float pad2;
        } mode1;
        struct {
            float high_speed_limit;
            float low_speed_limit;
            float pad;
        } mode2;
        float param[3];
    };
};

// A target point of a route, standing on a route plane.
struct clPassPoint {
    int plane_idx = 0;
    int plane_no = 0;
    int root_idx = 0;
    std::string pass_point_name;
    int pass_point_idx = 0;
    nsSystem::nsMath::clVector3f point{0.0f, 0.0f, 0.0f};
    stPassPointStatus point_status = defaultStatus();

    static stPassPointStatus defaultStatus()
    {
        stPassPointStatus s;
        s.mode = PPSM_MODE0;
        s.param[0] = 300.0f;
        s.param[1] = 0.0f;
        s.param[2] = 0.0f;
        return s;
    }
};

// The node lists of every stage's route model, read once at start-up: the
// route planes' names and numbers, and on each route its pass points with
// their speed limits. Twelve sets, one per stage and kind of play; they
// differ only in their speed tables. A race selects one.
class clDriveLoadNodeList : public teSingleton<clDriveLoadNodeList> {
public:
    class clPimpl {
    public:
        struct clPlaneName {
            std::string name;
            int no = -1;
            int idx = -1;
            bool is_side = false;
        };

        // Reads the stage's route model, node names and speed table. A file
        // that is missing or breaks the conventions leaves the set without
        // planes or routes, with a message naming it.
        clPimpl(nsKelmorGameDef::emStageId hstage, nsKelmorGameDef::emGameMode hmode, int hmembers);
        // The same from any model and table (tools, tests).
        clPimpl(nsKelmorGameDef::emStageId hstage, nsKelmorGameDef::emGameMode hmode, int hmembers,
                const char* hmodel_file, const char* hcsv_file);
        virtual ~clPimpl();
        clPimpl(const clPimpl&) = delete;
        clPimpl& operator=(const clPimpl&) = delete;

        bool isLoaded() const { return m_is_loaded; }
        int getNodeNum() const;
        const char* getNodeName(int hnode) const;
        int getPlaneNum() const { return m_plane_num; }
        const std::string& getPlaneName(int hplane) const { return planeName_(hplane).name; }
        int getPlaneNo(int hplane) const { return planeName_(hplane).no; }
        bool isSidePlane(int hplane) const { return planeName_(hplane).is_side; }
        int getRootNum() const { return m_root_num; }
        int getPassPointNum(int hroot) const;
        // Null outside the routes and their points.
        const clPassPoint* getPassPoint(int hroot, int hindex) const;
        const nsSystem::nsMath::clVector3f& getPassPointPos(int hroot, int hindex) const;
        const std::string& getPassPointName(int hroot, int hindex) const;
        // The first pass point of the route, in route order, on the plane; -1 when none.
        int getPassPointIndex(int hroot, int hplane) const;
        // The plane index of a plane node name; -1 when it is none.
        int getPlaneIndex(const std::string& hname) const;
        // Copies a pass point's status; the default one outside the lists.
        bool getPointStatus(int hroot, int hindex, stPassPointStatus* hout) const;

        // Fills the statuses from a speed table; rows naming no pass point
        // have no effect, a mode outside 0-2 is logged and ignored.
        void loadPointParam(const char* hcsv_file);

        // The number at the first digit 1-9 of a name; -1 without one.
        static int planeNumber(const char* hname);

    private:
        const clPlaneName& planeName_(int hplane) const;
        void build_(const char* hmodel_file, const char* hcsv_file);

        bool m_is_loaded = false;
        std::unique_ptr<clDriveMesh> m_mesh;  // the model's node names and translations
        int m_plane_num = 0;
        int m_root_num = 0;
        std::vector<int> m_pass_point_num;
        nsKelmorGameDef::emStageId m_stage_id;
        nsKelmorGameDef::emGameMode m_game_mode;
        int m_play_member;
        std::vector<clPlaneName> m_plane_name_list;
        bool m_is_init_plane_name_list = false;
        std::map<std::string, int> m_plane_idx_list;
        bool m_is_init_plane_idx_list = false;
        std::vector<std::vector<clPassPoint>> m_pass_point_list;
        bool m_is_init_pass_point_list = false;
        std::vector<std::map<std::string, int>> m_pass_point_idx_list;
        bool m_is_init_pass_point_idx_list = false;
    };

    enum { SET_NUM = 12 };
    static const char* const l_stage_drive_file_name[nsKelmorGameDef::STAGE_ID_TERMINAL];
    static const char* const l_point_param_csv_name_tbl[SET_NUM];
    // The set of stage x 6 + mode x 2 + members - 1.
    static const int l_point_param_csv_name_tbl_idx[nsKelmorGameDef::STAGE_ID_TERMINAL * 6];
    // Where each set's set-up falls in (stage, mode, members).
    static int setIndex(nsKelmorGameDef::emStageId hstage, nsKelmorGameDef::emGameMode hmode, int hmembers);

    // Builds the twelve sets once; true.
    static bool create();

    clDriveLoadNodeList();
    ~clDriveLoadNodeList() override;
    clDriveLoadNodeList(const clDriveLoadNodeList&) = delete;
    clDriveLoadNodeList& operator=(const clDriveLoadNodeList&) = delete;

    bool isError() const { return m_error; }
    // Selects the set of a race; a call outside stages 0-3, modes 0-2 and
    // one or two members is logged and keeps the selection.
    void setupRaceMode(nsKelmorGameDef::emStageId hstage, nsKelmorGameDef::emGameMode hmode, int hmembers);
    int getSelectedSet() const { return m_pimpl_idx; }
    const clPimpl& getSet(int hset) const { return *m_pimpl[static_cast<size_t>(hset)]; }
    const clPimpl& selected() const { return *m_pimpl_idx_ptr; }

    bool getPointStatus(int hroot, int hindex, stPassPointStatus* hout) const
    {
        return selected().getPointStatus(hroot, hindex, hout);
    }
    int getPassPointIndex(int hroot, int hplane) const { return selected().getPassPointIndex(hroot, hplane); }
    int getPlaneIndex(const std::string& hname) const { return selected().getPlaneIndex(hname); }
    int getNodeNum() const { return selected().getNodeNum(); }
    const char* getNodeName(int hnode) const { return selected().getNodeName(hnode); }
    int getPlaneNum() const { return selected().getPlaneNum(); }
    const std::string& getPlaneName(int hplane) const { return selected().getPlaneName(hplane); }
    int getPlaneNo(int hplane) const { return selected().getPlaneNo(hplane); }
    bool isSidePlane(int hplane) const { return selected().isSidePlane(hplane); }
    int getRootNum() const { return selected().getRootNum(); }
    int getPassPointNum(int hroot) const { return selected().getPassPointNum(hroot); }
    const clPassPoint* getPassPoint(int hroot, int hindex) const { return selected().getPassPoint(hroot, hindex); }
    const nsSystem::nsMath::clVector3f& getPassPointPos(int hroot, int hindex) const
    {
        return selected().getPassPointPos(hroot, hindex);
    }
    const std::string& getPassPointName(int hroot, int hindex) const
    {
        return selected().getPassPointName(hroot, hindex);
    }

private:
    std::vector<std::unique_ptr<clPimpl>> m_pimpl;
    bool m_error = false;
    int m_pimpl_idx = 0;
    const clPimpl* m_pimpl_idx_ptr = nullptr;
};
