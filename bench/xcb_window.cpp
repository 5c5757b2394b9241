// The X11 floor for the start-up comparison: a plain XCB window of the program's size and
// caption that draws one line of text in the server's built-in "fixed" font, with no
// toolkit at all.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;

    // Background None, as a Qt window has: the server paints nothing when the window is
    // mapped, so the first drawing in it is the program's own.
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t attributes[] = {XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 417, 503, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, attributes);
    const char title[] = "Kelvorin";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof title - 1, title);

    const xcb_font_t font = xcb_generate_id(connection);
    const char fontName[] = "fixed";
    xcb_open_font(connection, font, sizeof fontName - 1, fontName);
    // The grey of a dialog's face behind black text.
    const xcb_gcontext_t face = xcb_generate_id(connection);
    const std::uint32_t faceValues[] = {0xefefef};
    xcb_create_gc(connection, face, window, XCB_GC_FOREGROUND, faceValues);
    const xcb_gcontext_t text = xcb_generate_id(connection);
    const std::uint32_t textValues[] = {screen->black_pixel, 0xefefef, font};
    xcb_create_gc(connection, text, window, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT,
                  textValues);

    xcb_map_window(connection, window);
    xcb_flush(connection);

    const char line[] = "Posterior IOL calculation by SRKII formula";
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_EXPOSE) {
            const xcb_rectangle_t all = {0, 0, 417, 503};
            xcb_poly_fill_rectangle(connection, window, face, 1, &all);
            xcb_image_text_8(connection, sizeof line - 1, window, text, 15, 80, line);
            xcb_flush(connection);
        }
        std::free(event);
    }
    xcb_disconnect(connection);
    return 0;
}
