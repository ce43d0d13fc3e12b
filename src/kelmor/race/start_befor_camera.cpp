/*
 * Loads three points per stage from a CSV table, then moves the camera in a straight line from the
 * first toward the second while it looks at the third. init must run before update steps the
 * position, and setup passes the position and look-at point to the view.
 */
#include "kelmor/race/start_befor_camera.h"

#include "kelmor/race/race_camera_table.h"
#include "kelmor/race/race_camera_view.h"
#include "service/csv_load.h"

namespace {

const char* const csv_file_name[4] = {
    "data-kelmor/camera/race_before_camera_canyon.csv",
    "data-kelmor/camera/race_before_camera_mountain.csv",
    "data-kelmor/camera/race_before_camera_ice.csv",
    "data-kelmor/camera/race_before_camera_factory.csv",
};

}  // namespace

const char* startCameraTableName(int hstage_id)
{
    // Ids outside 0 to 3 get an empty name instead of reading past the table.
    return (hstage_id >= 0 && hstage_id < 4) ? csv_file_name[hstage_id] : "";
}

clStartBeforCamera::clStartBeforCamera()
{
    m_camera_pos.zero();
    m_scrutiny_point.zero();
    m_camera_check_point[0].zero();
    m_camera_check_point[1].zero();
}

void clStartBeforCamera::init(nsKelmorGameDef::emStageId stage_id, int, const clVector3*)
{
    using nsRaceCameraTable::cellInt;
    m_camera_check_point[0].zero();
    m_camera_check_point[1].zero();
    clCsvLoad csv(startCameraTableName(stage_id));
    // Rows 1 to 3, columns 0 to 2, are read as integers. On a load error the check points stay
    // zero and the look-at point keeps its previous value.
    if (!csv.isError()) {
        clVector3* points[3] = {&m_camera_check_point[0], &m_camera_check_point[1], &m_scrutiny_point};
        for (int i = 0; i < 3; ++i) {
            points[i]->init(float(cellInt(csv, 1 + i, 0)), float(cellInt(csv, 1 + i, 1)),
                            float(cellInt(csv, 1 + i, 2)));
        }
    }
    m_camera_pos = m_camera_check_point[0];
    m_prosecc_id = 0;
}

void clStartBeforCamera::update(int count)
{
    if (m_prosecc_id != 0) {
        return;
    }
    // Each call adds one ninetieth of the span. From x 0 to 900, x grows by 10 per call and
    // reaches 900 after 90 calls, with no clamp there.
    m_camera_pos.x += (m_camera_check_point[1].x - m_camera_check_point[0].x) / 90.0f;
    m_camera_pos.y += (m_camera_check_point[1].y - m_camera_check_point[0].y) / 90.0f;
    m_camera_pos.z += (m_camera_check_point[1].z - m_camera_check_point[0].z) / 90.0f;
    // The step is still applied on the call that sees count at or below zero; after that, later
    // calls return at once.
    if (count <= 0) {
        m_prosecc_id = 2;
    }
}

void clStartBeforCamera::setup() { putLookAtView(m_camera_pos, m_scrutiny_point, false); }
