#pragma once
// The program's icon drawn at a given size; null when it cannot be drawn.
// The caller owns the reference.
typedef struct _GdkPixbuf GdkPixbuf;

GdkPixbuf* programIcon(int size);
