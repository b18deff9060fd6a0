#ifndef ANDROID_GRAPHICS_BUFFERHANDLE_H
#define ANDROID_GRAPHICS_BUFFERHANDLE_H

// The handle of a graphics buffer. Its contents belong to the graphics
// library; everyone else only passes it on.
struct native_handle;
typedef const struct native_handle* buffer_handle_t;

#endif
