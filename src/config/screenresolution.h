/*
 * Holds a width and height pair that is compared field by field. A default-constructed value is 0
 * by 0.
 */
#pragma once

// Initial window size from the game configuration; 0 means "not given".
class ScreenResolution
{
public:
    ScreenResolution() = default;
    ScreenResolution(int width, int height) : m_width(width), m_height(height) {}

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Both sides must match, so 1280 by 0 differs from 1280 by 720.
    bool operator==(const ScreenResolution &other) const
    {
        return m_width == other.m_width && m_height == other.m_height;
    }
    bool operator!=(const ScreenResolution &other) const { return !(*this == other); }

private:
    int m_width = 0;
    int m_height = 0;
};
