/*
 * Loads a stage's table of course stretches into a fixed array of 80 entries. Each entry is an
 * inclusive range of mileage plane indices, with a camera kind and a point. On every update it
 * places a look-at camera from the entry whose range holds the plane ahead of the car. init clears
 * the table and must run before update; setup hands the result to the view.
 */
#include "kelmor/race/point_camera.h"

#include "kelmor/race/race_camera_table.h"
#include "kelmor/race/race_camera_view.h"
#include "kelmor/race/race_service.h"
#include "service/csv_load.h"

namespace {

// Indexed by stage id; init leaves the table empty for any id outside 0 to 3.
const char* const camera_date_file_name[4] = {
    "data-kelmor/camera/race_after_camera_canyon.csv",
    "data-kelmor/camera/race_after_camera_mountain.csv",
    "data-kelmor/camera/race_after_camera_ice.csv",
    "data-kelmor/camera/race_after_camera_factory.csv",
};

void clearEntry(stPointCameraDate* he)
{
    he->plane[0] = 0;
    he->plane[1] = 0;
    he->camera_kind = 0;
    he->point_pos.zero();
}

}  // namespace

clPointCamera::clPointCamera()
{
    m_CameraPos.zero();
    m_Posture.identity();
    m_PointLocal.zero();
}

void clPointCamera::setup() { putLookAtView(m_CameraPos, m_PointLocal, true); }

clPointCameraManage::clPointCameraManage()
{
    for (stPointCameraDate& e : m_camera_date) clearEntry(&e);
}

void clPointCameraManage::init(nsKelmorGameDef::emStageId stage_id, clVector3* pos)
{
    using nsRaceCameraTable::cellFloat;
    using nsRaceCameraTable::cellInt;
    // The eye is set before any early return, and every entry is cleared first. A bad stage or an
    // unreadable file therefore leaves an empty table instead of the previous stage's entries.
    m_point_camera.m_CameraPos = *pos;
    for (stPointCameraDate& e : m_camera_date) clearEntry(&e);
    if (stage_id < 0 || stage_id >= 4) {
        return;
    }
    clCsvLoad csv(camera_date_file_name[stage_id]);
    if (csv.isError()) {
        return;
    }
    // Line 0 is a heading; entries run from line 1 to the last line, at most 80.
    for (int line = 1; line <= csv.maxColumn() && line <= DATA_NUM; ++line) {
        // CSV line k fills entry k-1, so at most DATA_NUM lines are read.
        stPointCameraDate& e = m_camera_date[line - 1];
        e.plane[0] = cellInt(csv, line, 0);
        e.plane[1] = cellInt(csv, line, 1);
        e.camera_kind = cellInt(csv, line, 2);
        e.point_pos.init(cellFloat(csv, line, 3), cellFloat(csv, line, 4), cellFloat(csv, line, 5));
    }
}

int clPointCameraManage::findEntry(int hplane) const
{
    for (int i = 0; i < DATA_NUM; ++i) {
        // Both ends are inclusive. Where stretches overlap, the earliest entry in table order
        // wins.
        if (m_camera_date[i].plane[0] <= hplane && hplane <= m_camera_date[i].plane[1]) {
            return i;
        }
    }
    return -1;
}

void clPointCameraManage::update(clMatrix* posture)
{
    // The plane stays -1 when the race service or its mileage data is missing.
    int plane = -1;
    if (clRaceService::isLive() && clRaceService::getInstance().m_drive_mileage &&
        clRaceService::getInstance().getDriveMileage().isInitialized()) {
        nsSystem::nsMath::clVector3f p(posture->list[12], posture->list[13], posture->list[14]);
        plane = clRaceService::getInstance().getDriveMileage().getForwardPlaneIndex_(p);
    }
    m_now_index = findEntry(plane);
    // With no matching entry the camera keeps its last placement.
    if (m_now_index < 0) {
        return;
    }
    const stPointCameraDate& e = m_camera_date[m_now_index];
    clVector3 car;
    posture->getTrans(&car);
    switch (e.camera_kind) {
    // Kind 0 is a fixed world eye looking at the car. Kind 1 puts the point through the car's
    // posture, so the eye follows the car.
    case 0:
        m_point_camera.m_CameraPos = e.point_pos;
        m_point_camera.m_PointLocal = car;
        break;
    case 1:
        posture->calcVector(&m_point_camera.m_CameraPos, &e.point_pos);
        m_point_camera.m_PointLocal = car;
        break;
    case 2:
        // Riding on the car, looking ahead along it.
        posture->calcVector(&m_point_camera.m_CameraPos, 0.0f, 8.7f, 20.7f);
        // The target sits one unit further along the car's z axis than the eye.
        posture->calcVector(&m_point_camera.m_PointLocal, 0.0f, 8.7f, 21.7f);
        break;
    default:
        // An unknown kind returns before the posture is copied, leaving the camera as it was.
        return;
    }
    m_point_camera.m_Posture = *posture;
}

int clPointCameraManage::get_now_camera_kind() const
{
    // The range check keeps -1 and stale indices from reaching the array.
    return (m_now_index >= 0 && m_now_index < DATA_NUM) ? m_camera_date[m_now_index].camera_kind : -1;
}
