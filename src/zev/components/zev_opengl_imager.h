// cl_opengl_imager: draws a component's triangles and edges (and the model selection around it)
// off screen with OpenGL 1.1 into a 32-bit bottom-up DIB, through one display list, with an
// automatic view fitted to the geometry from a chosen direction.
#pragma once

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platform/big_blocks.h"
#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/gdi.h"
#include "zev/base/zev_fpt.h"

// The drawable elements.
class cl_opengl_image_geometry {
public:
    virtual ~cl_opengl_image_geometry() = default;
    // The mean of the element's vertices.
    virtual void center(fpt& out) const = 0;
};

class cl_opengl_image_line : public cl_opengl_image_geometry {
public:
    fpt from, to;
    COLORREF colour = 0;
    void center(fpt& out) const override;
};

class cl_opengl_texture;

class cl_opengl_image_triangle : public cl_opengl_image_geometry {
public:
    COLORREF colour = 0;
    cl_opengl_texture* texture = nullptr;
    double uv[3][2] = {};
    fpt vertex[3];
    fpt normal[3];  // each of unit length
    // Bit 0 draws the edge from vertex 1 to 2, bit 1 from 2 to 3, bit 2 from 3 to 1.
    int edge_mask = 0;
    BYTE hide_with_room = 0;     // hidden while the room is shown
    BYTE hide_without_room = 0;  // hidden while the room is not shown
    void center(fpt& out) const override;
};

// A texture of the imager's list. Nothing creates texture images yet: faces naming a texture are
// drawn in their colour.
class cl_opengl_texture {
public:
    ~cl_opengl_texture();
    CString name;
    unsigned int gl_name = 0;
    bool has_gl_name = false;
};

// The argument record of add_face.
struct cl_opengl_face_data {
    bool selection = false;
    fpt vertex[3];
    fpt normal[3];
    int edge_mask = 0;
    COLORREF colour = 0;
    CString texture_name;
    double uv[3][2] = {};
    BYTE hide_with_room = 0;
    BYTE hide_without_room = 0;
};

// The blocks of the preview's geometry arrays: 2 MiB big blocks. A freed block is kept (up to a
// bound) for the next array that grows, so that streaming the next component writes to memory
// already in place instead of faulting in fresh pages one by one.
constexpr size_t cl_opengl_geometry_block_bytes = size_t(2) << 20;
// Null when the memory cannot be had.
void* cl_opengl_geometry_block_take();
void cl_opengl_geometry_block_give(void* block) noexcept;
// The freed blocks held for reuse (for tests).
int cl_opengl_geometry_blocks_kept();

// The preview's arrays of lines and triangles: the array operations of the framework's CArray
// that the preview uses, over blocks of exactly 2 MiB that never move, so that a mesh of a
// million triangles streamed one at a time is never copied as it grows.
template <class T>
class cl_opengl_geometry_array {
public:
    static constexpr int block_size = int(cl_opengl_geometry_block_bytes / sizeof(T));
    static_assert(block_size > 0);

    cl_opengl_geometry_array() = default;
    cl_opengl_geometry_array(const cl_opengl_geometry_array&) = delete;
    cl_opengl_geometry_array& operator=(const cl_opengl_geometry_array&) = delete;
    ~cl_opengl_geometry_array() { RemoveAll(); }

    int GetSize() const { return m_size; }
    int GetCount() const { return m_size; }
    bool IsEmpty() const { return m_size == 0; }
    T& operator[](int i) { return m_blocks[size_t(i) / block_size][size_t(i) % block_size]; }
    const T& operator[](int i) const { return m_blocks[size_t(i) / block_size][size_t(i) % block_size]; }
    T& ElementAt(int i) { return (*this)[i]; }
    const T& GetAt(int i) const { return (*this)[i]; }
    void SetAt(int i, const T& v) { (*this)[i] = v; }
    int Add(const T& v)
    {
        new (next_slot()) T(v);
        return m_size++;
    }
    // A new element at the end, to be filled in place: default-initialised, which for the
    // preview's elements (every member has its initializer) is all zero, without first clearing
    // the whole slot.
    T& AddNew()
    {
        T* slot = new (next_slot()) T;
        ++m_size;
        return *slot;
    }
    void RemoveAll()
    {
        // The qualified call skips the virtual dispatch: every element is exactly a T.
        for (int i = m_size - 1; i >= 0; --i) (*this)[i].T::~T();
        m_blocks.clear();
        m_size = 0;
    }
    void Append(const cl_opengl_geometry_array& other)
    {
        for (int i = 0, n = other.GetSize(); i < n; ++i) Add(other[i]);
    }
    void Copy(const cl_opengl_geometry_array& other)
    {
        if (&other == this) return;
        RemoveAll();
        Append(other);
    }

private:
    void* next_slot()
    {
        const size_t block = size_t(m_size) / block_size;
        if (block == m_blocks.size()) {
            m_blocks.reserve(block + 1);
            void* bytes = cl_opengl_geometry_block_take();
            if (!bytes) throw std::bad_alloc();
            m_blocks.emplace_back(static_cast<T*>(bytes));
        }
        return &m_blocks[block][size_t(m_size) % block_size];
    }
    struct block_deleter {
        void operator()(T* block) const noexcept { cl_opengl_geometry_block_give(block); }
    };
    std::vector<std::unique_ptr<T[], block_deleter>> m_blocks;
    int m_size = 0;
};

struct osmesa_context;  // the off-screen GL context (opaque here)

class cl_opengl_imager {
public:
    // The most triangles, and the most lines, one imager holds of each kind (component or
    // selection); more are refused with a trace. A preview a few hundred pixels wide shows no
    // more, and the bound keeps memory and the compile time of the display list in hand.
    static constexpr int max_geometry_count = 1000000;
    int geometry_limit = max_geometry_count;  // a test may lower it

    cl_opengl_imager();
    ~cl_opengl_imager();
    cl_opengl_imager(const cl_opengl_imager&) = delete;
    cl_opengl_imager& operator=(const cl_opengl_imager&) = delete;

    // Makes the memory DC, the DIB and the GL context and makes the context current.
    bool create_context();
    bool make_current();
    void discard_context();
    // Empties the geometry (the component's too unless keep_component) and (re)makes the surface.
    bool reset(bool keep_component);
    void set_size(int width, int height);
    void set_lights(double diffuse, double ambient);
    void set_clear_color(double red, double green, double blue);
    void set_view_direction(const fpt& direction);

    void add_edge_line(const fpt& from, const fpt& to, COLORREF colour);
    void add_selection_line(const fpt& from, const fpt& to, COLORREF colour);
    void add_triangle(const fpt& v1, const fpt& v2, const fpt& v3, const fpt& n1, const fpt& n2, const fpt& n3,
                      COLORREF colour, int edge_mask);
    void add_selection_triangle(const fpt& v1, const fpt& v2, const fpt& v3, const fpt& n1, const fpt& n2,
                                const fpt& n3, COLORREF colour, int edge_mask);
    // False when the face was refused (not finite, no area, or over the bound), with a trace.
    bool add_face(const cl_opengl_face_data& face);
    void add_triangle_points(const fpt& p1, const fpt& p2, const fpt& p3, COLORREF colour, int edge_mask);
    void finish_selection_geometry();
    cl_opengl_texture* find_texture(const CString& name) const;
    void clear_textures();

    void setup_view(bool recompute);
    bool render(bool recompute);
    // The picture: a 32-bit bottom-up DIB the caller then owns (DeleteObject), or null.
    HBITMAP render_to_bitmap(bool recompute);
    // Forgets the compiled drawing; the next render compiles it again.
    void discard_display_list();

    bool has_component_geometry() const { return component_triangles.GetSize() > 0 || component_lines.GetSize() > 0; }
    int get_width() const { return width; }
    int get_height() const { return height; }

    // --- state, in the order the drawing code reads it ---
    HBITMAP dib = nullptr;
    HGDIOBJ previous_bitmap = nullptr;
    void* dib_bits = nullptr;
    BITMAPINFOHEADER header{};
    HDC memory_dc = nullptr;
    osmesa_context* gl_context = nullptr;
    osmesa_context* previous_context = nullptr;
    bool previous_context_recorded = false;
    int bit_count = 32;
    int width = 0;
    int height = 0;
    bool created = false;
    unsigned int display_list = 0;

    cl_opengl_geometry_array<cl_opengl_image_triangle> component_triangles;
    cl_opengl_geometry_array<cl_opengl_image_line> component_lines;
    CArray<cl_opengl_texture*, cl_opengl_texture*> textures;
    cl_opengl_geometry_array<cl_opengl_image_triangle> selection_triangles;
    cl_opengl_geometry_array<cl_opengl_image_line> selection_lines;
    cl_opengl_geometry_array<cl_opengl_image_triangle> source_component_triangles;
    cl_opengl_geometry_array<cl_opengl_image_line> source_component_lines;

    fpt selection_min, selection_max, selection_size;
    // Written by adjacent placement.
    fpt component_min, component_max, component_size, negated_component_min;

    fpt eye;
    double origin_window[3] = {};
    double x100_window[3] = {};
    double x_axis_screen_angle = 0.0;

    fpt view_direction{0.0, 1.0, 0.0};
    fpt up_vector{0.0, 0.0, 1.0};
    fpt side_vector{1.0, 0.0, 0.0};
    double diffuse = 0.0;
    double ambient = 0.0;
    bool selection_loading = false;
    double clear_red = 1.0, clear_green = 1.0, clear_blue = 1.0;

    // Faces and lines refused since the last reset (for the trace and for tests).
    int refused_faces = 0;
    int refused_lines = 0;

    // One drawn triangle as the GL vertex arrays read it: position, normal and colour per vertex.
    struct drawn_vertex {
        float position[3];
        float normal[3];
        float colour[4];
    };
    struct drawn_triangle {
        drawn_vertex vertex[3];
    };

private:
    bool make_dib();
    void delete_dib();
    bool resize_gl_view();
    bool init_gl_state();
    void apply_lights();
    void render_triangles();
    void render_lines();
    bool build_drawn_triangles();
    void draw_drawn_triangles();
    void drop_drawn_triangles();
    bool append_triangle(bool selection, const fpt (&vertex)[3], const fpt (&normal)[3], COLORREF colour,
                         int edge_mask, const cl_opengl_face_data* extras);
    bool check_geometry_bound(int count, const char* what);
    void refuse_face(const char* why);
    void bind_scratch();
    // The compiled drawing, beside the display list: untextured triangles are kept as vertex
    // arrays and drawn from them, which costs the GL no compile of its own; the list then holds
    // the lines. Built with the list and dropped with it.
    bool triangles_drawn_from_arrays = false;
    bool selection_pass = false;  // the selection's triangles are drawn (before the component's)
    cl_opengl_geometry_array<drawn_triangle> drawn_selection;
    cl_opengl_geometry_array<drawn_triangle> drawn_component;
    // Whether any triangle of each kind has an edge to draw, as the arrays were built.
    bool selection_edges = true;
    bool component_edges = true;
    unsigned int scratch_pixels[4] = {};  // what the context draws into while no DIB is held
};

// The view-space extents of the last automatic view and the axis cross (process-wide).
struct cl_opengl_view_cache {
    double side_min = 0, side_max = 0, up_min = 0, up_max = 0, depth_min = 0, depth_max = 0;
    fpt cross_center;
    double cross_z = 0;
    fpt cross_x_minus, cross_x_plus, cross_y_minus, cross_y_plus;
};
extern cl_opengl_view_cache g_opengl_view_cache;
