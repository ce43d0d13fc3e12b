#pragma once

// A straight coloured band between two points of the 1280 x 768 screen,
// drawn with immediate-mode GL outside the sprite layer. It widens with the
// vertical distance it covers.
class clRaceLine {
public:
    clRaceLine(float start_x, float start_y, float end_x, float end_y);
    virtual ~clRaceLine() {}

    void DrawLine();

    void SetColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
    {
        m_color_r = r;
        m_color_g = g;
        m_color_b = b;
        m_color_a = a;
    }
    void SetWidth(float width) { m_width = width; }
    void SetDrawFlg(bool flg) { m_draw_flg = flg; }
    void SetStartEnd(float start_x, float start_y, float end_x, float end_y)
    {
        m_start_pos_x = start_x;
        m_start_pos_y = start_y;
        m_end_pos_x = end_x;
        m_end_pos_y = end_y;
    }
    // Switches the band on or off, as SetDrawFlg.
    void SetMode(bool mode) { m_draw_flg = mode; }
    void SetDistEnd(int dist_end) { m_dist_end = float(dist_end); }
    float get_width_dist_data() const { return m_width_dist; }

    float m_start_pos_x, m_start_pos_y;
    float m_end_pos_x, m_end_pos_y;
    float m_width = 10.0f;
    float m_width_dist = 1.0f;
    float m_dist_end = 150.0f;
    unsigned char m_color_r = 0, m_color_g = 128, m_color_b = 128, m_color_a = 0;
    bool m_draw_flg = true;
};
