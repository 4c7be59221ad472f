// The picture buttons of one layout table, created from their strips with the
// value they all report, and what the screens do to a group as a whole: find
// a button by id, uncheck all but one radio, draw them enabled or disabled.
#pragma once

#include <array>
#include <cstddef>

#include "app/PictureButton.h"
#include "app/layouts/ButtonTable.h"

template <std::size_t N>
class CButtonGroup {
public:
    void Create(CWnd* owner, const std::array<ButtonSpec, N>& table, const PackedDib* picture, int value)
    {
        m_table = &table;
        for (std::size_t i = 0; i < N; ++i)
            m_buttons[i].CreateFromStrip(owner, table[i].id, table[i].flags, table[i].at, picture, table[i].strip,
                                         value);
    }

    CPictureButton* Find(int id)
    {
        for (std::size_t i = 0; m_table && i < N; ++i)
            if ((*m_table)[i].id == id)
                return &m_buttons[i];
        return nullptr;
    }
    bool Holds(int id) { return Find(id) != nullptr; }
    CPictureButton& operator[](std::size_t i) { return m_buttons[i]; }

    // Checks `id` (when it is in the group) and unchecks the others, without messages.
    void CheckOnly(int id)
    {
        for (CPictureButton& b : m_buttons)
            b.GetId() == id ? b.Check() : b.Uncheck();
    }
    void UncheckAllBut(int id)
    {
        for (CPictureButton& b : m_buttons)
            if (b.GetId() != id)
                b.Uncheck();
    }
    // Drawn disabled, the buttons also ignore the mouse.
    void ShowEnabled(bool enabled)
    {
        for (CPictureButton& b : m_buttons)
            enabled ? b.ShowEnabled() : b.ShowDisabled();
    }

private:
    const std::array<ButtonSpec, N>* m_table { nullptr };
    std::array<CPictureButton, N> m_buttons;
};
