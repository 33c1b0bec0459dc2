// The global graphics quality level.
#pragma once

class GraphicsQuality {
public:
    virtual ~GraphicsQuality() = default;
    virtual int qualityLevel() const = 0;
    virtual void setQualityLevel(int level) = 0;
};
