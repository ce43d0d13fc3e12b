#pragma once

class clSpriteManager;

// The full-screen fade overlay: level 1 is clear, 0 fully covered. Drawn
// last in every frame by the graphics frame, as one sprite of the black or
// white mask image stretched over the sprite screen.
class clFader {
public:
    static const int IMAGE_ID_BLACK_MASK = 920;
    static const int IMAGE_ID_WHITE_MASK = 542;

    // Null: the graphics frame's shared sprite manager.
    explicit clFader(clSpriteManager* sprman = nullptr);
    virtual ~clFader() {}

    // time in seconds at 60 frames a second; 0 jumps to `to` at once.
    void setFade(float from, float to, float time, bool black);
    void update();
    virtual void draw();
    float getFade() const { return current_; }
    bool isAction() const { return target_ != current_; }
    void setZ(float z) { z_ = z; }

private:
    clSpriteManager& sprman_;
    float target_ = 0.0f;
    float current_ = 0.0f;
    float speed_ = 1.0f;
    float z_ = 0.99999f;
    bool black_ = true;
};
