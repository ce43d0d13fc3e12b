#pragma once

typedef struct _st_curve_ {
    float key;
    float value;
} stCurve;

// Catmull-Rom lookups of short (key, value) tables, with quadratic pieces on
// the first and last segments.
class clCurveCatmullRom {
public:
    // Value at hkey; keys must rise strictly.
    static bool calcCurve(const stCurve* hlist, int hnum, float hkey, float* hret);
    // Key at hvalue; values must rise strictly.
    static bool calcCurve2(const stCurve* hlist, int hnum, float hvalue, float* hret);

    static float calcCurve(float hx0, float hx1, float hx2, float hx3, float ht);
    static float calcCurveTop(float hx1, float hx2, float hx3, float ht);
    static float calcCurveLast(float hx0, float hx1, float hx2, float ht);
};
