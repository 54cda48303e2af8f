// SDL2 drawing of quads and triangles, texture uploads and PNG capture.
#include "engine/platform/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace engine {

namespace {

uint8_t Byte(float v) {
    return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);
}

// A writer into a std::string for the image library; it never seeks or reads.
Sint64 SDLCALL UnknownSize(SDL_RWops*) {
    return -1;
}

Sint64 SDLCALL NoSeek(SDL_RWops*, Sint64, int) {
    return SDL_SetError("the picture is written in one pass");
}

size_t SDLCALL NoRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

size_t SDLCALL AppendToString(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    return count;
}

int SDLCALL FreeStringWriter(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

// A premultiplied pixel with its colours divided by its alpha again.
uint32_t Straight(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255u || a == 0u) return a == 0u ? 0u : p;
    auto channel = [&](int shift) { return std::min(255u, (((p >> shift) & 255u) * 255u + a / 2) / a) << shift; };
    return (a << 24) | channel(16) | channel(8) | channel(0);
}

std::string SystemError(const char* what) {
    return std::string("the picture could not be written") + what + ": " + std::strerror(errno);
}

// Every byte of `bytes` to `fd`, or false with errno set.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes `bytes` to `path` whole or not at all: into a temporary file beside it, checked to the
// last byte (flushed to the disk, so that a full disk shows here and not later), then renamed
// over it; a failure removes the temporary file and leaves an earlier file at `path` as it was.
// A path that names something other than a regular file (a device such as /dev/full, a pipe)
// is written in place, never replaced.
bool WriteFileWhole(const std::string& path, const std::string& bytes, std::string& error) {
    std::error_code ec;
    std::filesystem::path target(path);
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec)))
        target = std::filesystem::weakly_canonical(target, ec);
    const auto status = std::filesystem::status(target, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        if (std::filesystem::is_directory(status)) {
            error = "the picture could not be written: the path is a directory";
            return false;
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            error = SystemError(" (cannot open it)");
            return false;
        }
        bool ok = WriteAll(fd, bytes);
        if (!ok) error = SystemError("");
        if (::close(fd) != 0 && ok) {
            error = SystemError("");
            ok = false;
        }
        return ok;
    }

    static std::atomic<uint32_t> s_counter{0};
    std::filesystem::path temporary = target;
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = SystemError(" (cannot create a temporary file beside it)");
        return false;
    }
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) error = SystemError("");
    if (::close(fd) != 0 && ok) {
        error = SystemError("");
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = SystemError(" (cannot rename the temporary file over it)");
        ok = false;
    }
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace

SdlRenderer::~SdlRenderer() {
    for (auto& [key, t] : _textures)
        if (t.Handle) SDL_DestroyTexture(t.Handle);
    _textures.clear();
    if (_frame) SDL_DestroyTexture(_frame);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
    // SDL_image stays initialised: its set-up is process-wide, not counted, and another
    // renderer may still be writing pictures.
}

namespace {

// Whether OpenGL on this machine is drawn by the processor, as far as can be told without
// loading it: no render node of a graphics card, or software rendering asked for.
bool NoGraphicsCard() {
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced && *forced && std::strcmp(forced, "0") != 0 && std::strcmp(forced, "false") != 0) return true;
#ifdef __linux__
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
    return true;
#else
    return false;
#endif
}

// The name an accelerated renderer's OpenGL gives itself, when it is OpenGL.
std::string GlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GlRenderer = 0x1F01;
    const unsigned char* name = get ? get(GlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

bool SoftwareRasteriser(const std::string& glName) {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
        if (glName.find(soft) != std::string::npos) return true;
    return false;
}

soft::Tint ToTint(Color c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::ForWindow(SDL_Window* window, std::string& error, eDriver driver) {
    auto r = std::make_unique<SdlRenderer>();
    IMG_Init(IMG_INIT_PNG);
    auto software = [&](std::string why) {
        r->_soft = true;
        r->_window = window;
        r->_description = "the processor draws (" + why + ")";
        r->PrepareSoftCaches();
        // The window's own pixels, not a texture of a renderer made behind our back.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!r->UseSoftTarget()) {
            error = std::string("no surface for the window: ") + SDL_GetError();
            return false;
        }
        return true;
    };
    if (driver == eDriver::Software) return software("asked for") ? std::move(r) : nullptr;
    if (driver == eDriver::Auto && NoGraphicsCard()) return software("no graphics card") ? std::move(r) : nullptr;

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    r->_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!r->_renderer) r->_renderer = SDL_CreateRenderer(window, -1, 0);
    if (!r->_renderer) {
        if (driver == eDriver::Auto) return software("no accelerated renderer") ? std::move(r) : nullptr;
        error = std::string("no renderer for the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r->_renderer, &info);
    const std::string name = info.name ? info.name : "";
    const std::string glName = GlRendererName(r->_renderer);
    if (driver == eDriver::Auto && (name == "software" || SoftwareRasteriser(glName))) {
        SDL_DestroyRenderer(r->_renderer);
        r->_renderer = nullptr;
        return software(glName.empty() ? name + " renderer" : glName + " draws OpenGL") ? std::move(r) : nullptr;
    }
    r->_description = glName.empty() ? name : name + " (" + glName + ")";
    SDL_SetRenderDrawBlendMode(r->_renderer, SDL_BLENDMODE_BLEND);
    // SDL's own software rasteriser samples a scaled picture cut by a clip a little differently
    // from the whole picture, so a part drawn again would show its seams: it draws whole frames.
    if (name == "software") r->_frameFailed = true;
    return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::Offscreen(int32_t width, int32_t height, std::string& error) {
    auto r = std::make_unique<SdlRenderer>();
    r->_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->_surface) {
        error = std::string("no off-screen surface: ") + SDL_GetError();
        return nullptr;
    }
    r->_soft = true;
    r->PrepareSoftCaches();
    r->_description = "the processor draws (off screen)";
    r->UseSoftTarget();
    IMG_Init(IMG_INIT_PNG);
    return r;
}

void SdlRenderer::PrepareSoftCaches() {
    // Every node and every pixel buffer the stretched copies will have is made before the first
    // frame, and passed from copy to copy from then on: none is made or freed mid-round. The
    // buffers are only reserved, so memory a round never draws into is never taken.
    size_t nodes = 0;
    for (const SpareClass& c : SpareClasses) nodes += c.Count;
    _scaled.reserve(nodes);
    _spareScaled.reserve(nodes);
    for (const SpareClass& c : SpareClasses)
        for (size_t i = 0; i < c.Count; ++i) {
            ScaledKey key;
            key.X = static_cast<int32_t>(_spareScaled.size());
            auto node = _scaled.extract(_scaled.emplace(key, Scaled{}).first);
            node.mapped().Pixels.Pixels.reserve(c.Pixels);
            node.mapped().Pixels.Rows.reserve(std::min(c.Pixels, MostCopyRows));
            _spareScaled.push_back(std::move(node));
        }
    for (auto* seen : {&_seenNow, &_seenBefore, &_seenEarlier}) seen->reserve(MostSeenSizes);
    soft::ReserveScratch(MostCopyRows);
    _line.Pixels.reserve(MostCopyRows);
    _line.Rows.reserve(MostCopyRows);
}

bool SdlRenderer::UseSoftTarget() {
    if (!_window) {
        _target = {static_cast<soft::Pixel*>(_surface->pixels), _surface->w, _surface->h, _surface->pitch / 4};
        return true;
    }
    SDL_Surface* shown = SDL_GetWindowSurface(_window);
    if (!shown) return false;
    const SDL_PixelFormat* f = shown->format;
    const bool ours = f->BytesPerPixel == 4 && f->Rmask == 0x00ff0000u && f->Gmask == 0x0000ff00u &&
                      f->Bmask == 0x000000ffu && shown->pitch % 4 == 0;
    if (ours) {
        if (_surface) SDL_FreeSurface(_surface);
        _surface = nullptr;
        _target = {static_cast<soft::Pixel*>(shown->pixels), shown->w, shown->h, shown->pitch / 4};
        return true;
    }
    // A window whose pixels are laid out otherwise is drawn beside it and converted as it is shown.
    if (!_surface || _surface->w != shown->w || _surface->h != shown->h) {
        if (_surface) SDL_FreeSurface(_surface);
        _surface = SDL_CreateRGBSurfaceWithFormat(0, shown->w, shown->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!_surface) return false;
        SDL_SetSurfaceBlendMode(_surface, SDL_BLENDMODE_NONE);
    }
    _target = {static_cast<soft::Pixel*>(_surface->pixels), _surface->w, _surface->h, _surface->pitch / 4};
    return true;
}

void SdlRenderer::OutputSize(int& w, int& h) const {
    w = h = 0;
    if (_soft && _window) {
        SDL_GetWindowSizeInPixels(_window, &w, &h);
    } else if (_soft) {
        w = _surface->w;
        h = _surface->h;
    } else {
        SDL_GetRendererOutputSize(_renderer, &w, &h);
    }
}

int32_t SdlRenderer::Width() const {
    int w = 0;
    int h = 0;
    OutputSize(w, h);
    return w;
}

int32_t SdlRenderer::Height() const {
    int w = 0;
    int h = 0;
    OutputSize(w, h);
    return h;
}

void SdlRenderer::UseFrameTexture() {
    if (_soft || _frameFailed) return;
    SDL_SetRenderTarget(_renderer, nullptr);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    if (_frame) {
        int fw = 0;
        int fh = 0;
        SDL_QueryTexture(_frame, nullptr, nullptr, &fw, &fh);
        if (fw != w || fh != h) {
            SDL_DestroyTexture(_frame);
            _frame = nullptr;
        }
    }
    if (!_frame && w > 0 && h > 0 && SDL_RenderTargetSupported(_renderer)) {
        // Nearest sampling: the copy to the window lands texel on pixel.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        _frame = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        // Without one the window is drawn whole every frame, as before.
        if (!_frame) _frameFailed = true;
        if (_frame) SDL_SetTextureBlendMode(_frame, SDL_BLENDMODE_NONE);
    }
    if (_frame) SDL_SetRenderTarget(_renderer, _frame);
}

void SdlRenderer::BeginFrame(Color clear) {
    if (_soft) {
        if (!UseSoftTarget()) _target = {};
        _targetReplaced = false;
        _restorePending = false;
        _clip = _target.Bounds();
        _clearColour = ToTint(clear);
        _pendingClears.assign(1, _target.Bounds());
        _presentWhole = true;
        _presentRects.clear();
        return;
    }
    UseFrameTexture();
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, Byte(clear.r), Byte(clear.g), Byte(clear.b), Byte(clear.a));
    SDL_RenderClear(_renderer);
}

void SdlRenderer::BeginFrameIn(Color clear, std::span<const Rect> areas) {
    if (_soft) {
        const soft::Surface before = _target;
        if (!UseSoftTarget()) _target = {};
        // A window whose pixels were replaced (it was resized) has nothing to keep: the frame
        // is begun whole, and KeepsFrame() says so until the next one.
        if (_target.Pixels != before.Pixels || _target.Width != before.Width || _target.Height != before.Height) {
            BeginFrame(clear);
            _targetReplaced = true;
            return;
        }
        _restorePending = false;
        _presentWhole = false;
        _presentRects.clear();
        _clearColour = ToTint(clear);
        _pendingClears.clear();
        for (const Rect& area : areas) {
            const soft::IRect r = soft::Intersect(ToPixels(area), _target.Bounds());
            if (r.Empty()) continue;
            _pendingClears.push_back(r);
            _presentRects.push_back({r.X, r.Y, r.W, r.H});
        }
        _clip = _target.Bounds();
        return;
    }
    UseFrameTexture();
    if (!KeepsFrame()) {
        BeginFrame(clear);
        return;
    }
    // A clear ignores the clip: each area is filled instead, replacing what it held.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, Byte(clear.r), Byte(clear.g), Byte(clear.b), Byte(clear.a));
    for (const Rect& area : areas) {
        const SDL_Rect r = ToSdl(area);
        SDL_RenderSetClipRect(_renderer, &r);
        SDL_RenderFillRect(_renderer, &r);
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::PresentSoft() {
    if (!_window) return;
    SDL_Surface* shown = SDL_GetWindowSurface(_window);
    if (!shown) return;
    if (_surface) {
        // Drawn beside the window's pixels: converted into them as they are shown.
        if (_presentWhole) {
            SDL_BlitSurface(_surface, nullptr, shown, nullptr);
        } else {
            for (SDL_Rect r : _presentRects) {
                SDL_Rect at = r;
                SDL_BlitSurface(_surface, &r, shown, &at);
            }
        }
    }
    if (_presentWhole)
        SDL_UpdateWindowSurface(_window);
    else if (!_presentRects.empty())
        SDL_UpdateWindowSurfaceRects(_window, _presentRects.data(), static_cast<int>(_presentRects.size()));
}

void SdlRenderer::EndFrame() {
    if (_soft) {
        ClearUnder(_target.Bounds(), false);
    } else if (_frame) {
        SDL_SetRenderTarget(_renderer, nullptr);
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_RenderCopy(_renderer, _frame, nullptr, nullptr);
    }
    for (const std::string& path : _captures)
        _captureResults.emplace_back(path, SavePng(path) ? std::string() : _error);
    _captures.clear();
    if (_soft) {
        PresentSoft();
        std::swap(_seenEarlier, _seenBefore);
        std::swap(_seenNow, _seenBefore);
        _seenNow.clear();
    } else {
        SDL_RenderPresent(_renderer);
    }
    ++_frames;
    if (_frames % 120 == 0) Purge();
}

void SdlRenderer::Purge() {
    // A screen's copy not started from for half a minute of drawn frames (the fade it served
    // is over) gives its memory back; the next keeps another. A round keeps one under its egg
    // most of the time, and spoils it now and then for a few frames: those do not free it.
    if (!_layer.empty() && _frames - _layerUsed > UnusedLayerFrames) {
        _layer = {};
        _layerWidth = _layerHeight = 0;
    }
    // Stretched copies not drawn for a while (a size passed through by an animation) go.
    // What the kept screen was drawn from is still shown while frames start from that copy,
    // though they draw it no more (the board under a rocking egg).
    const bool layerInUse = !_layer.empty() && _frames - _layerUsed <= 120;
    auto unseenFor = [&](int64_t lastFrame) {
        return layerInUse && lastFrame == _layerFrame ? int64_t{0} : _frames - lastFrame;
    };
    for (auto it = _scaled.begin(); it != _scaled.end();) {
        const auto picture = _images.find(it->first.Source);
        if (unseenFor(it->second.LastFrame) > 60 || picture == _images.end() || picture->second.Source.expired()) {
            // Its table node and pixels serve the next copy.
            auto next = std::next(it);
            _spareScaled.push_back(_scaled.extract(it));
            it = next;
        } else {
            ++it;
        }
    }
    for (auto it = _images.begin(); it != _images.end();) {
        Converted& c = it->second;
        if (c.Source.expired()) {
            it = _images.erase(it);
            continue;
        }
        // A picture not drawn for a while (the countdown's, a banner that has gone) lets its copy
        // go when it can be decoded again; its stretched copies stay while they are drawn.
        if (c.Reloadable && c.Keeps == 0 && !c.Pixels.Pixels.empty() && unseenFor(c.LastFrame) > UnusedPictureFrames) {
            c.Pixels = {};
            c.Version = 0;
        }
        ++it;
    }
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.Source.expired()) {
            if (it->second.Handle) SDL_DestroyTexture(it->second.Handle);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

size_t SdlRenderer::KeptPictureBytes() const {
    size_t bytes = 0;
    for (const auto& [key, c] : _images) bytes += c.Pixels.Pixels.capacity() * sizeof(soft::Pixel);
    return bytes;
}

SDL_Rect SdlRenderer::ToSdl(const Rect& r) const {
    const int h = Height();
    return {static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(static_cast<float>(h) - r.YMax())),
            static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
}

soft::IRect SdlRenderer::ToPixels(const Rect& r) const {
    const SDL_Rect s = ToSdl(r);
    return {s.x, s.y, s.w, s.h};
}

void SdlRenderer::SetClip(std::optional<Rect> r) {
    if (_soft) {
        _clip = r ? soft::Intersect(ToPixels(*r), _target.Bounds()) : _target.Bounds();
        return;
    }
    if (!r) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    const SDL_Rect clip = ToSdl(*r);
    SDL_RenderSetClipRect(_renderer, &clip);
}

SdlRenderer::Uploaded* SdlRenderer::Upload(const TexturePtr& texture) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return nullptr;
    Uploaded& u = _textures[texture.get()];
    // A different texture at the address of a freed one is a new upload.
    const bool same = !u.Source.expired() && u.Source.lock() == texture;
    if (u.Handle && (!same || u.Width != texture->Width() || u.Height != texture->Height())) {
        SDL_DestroyTexture(u.Handle);
        u.Handle = nullptr;
    }
    if (!u.Handle) {
        u.Handle = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, texture->Width(),
                                     texture->Height());
        if (!u.Handle) return nullptr;
        ++_texturesCreated;
        u.Source = texture;
        u.Width = texture->Width();
        u.Height = texture->Height();
        u.Version = 0;
    }
    if (u.Version != texture->Version()) {
        const std::vector<uint8_t>& px = texture->Pixels();
        _staging.resize(px.size() / 4);
        bool opaque = true;
        for (size_t i = 0; i < _staging.size(); ++i) {
            const uint8_t* p = px.data() + i * 4;
            _staging[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | uint32_t{p[2]};
            opaque = opaque && p[3] == 255;
        }
        SDL_UpdateTexture(u.Handle, nullptr, _staging.data(), texture->Width() * 4);
        u.Version = texture->Version();
        u.Opaque = opaque;
        // The uploaded copy is the one drawn; a picture that can be decoded again need not
        // keep its own.
        texture->ReleasePixels();
    }
    return &u;
}

const soft::Image* SdlRenderer::Convert(const TexturePtr& texture) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return nullptr;
    Converted& c = _images[texture.get()];
    // A different texture at the address of a freed one is a new picture.
    if (c.Source.expired() || c.Source.lock() != texture) {
        // Its versions count from 1 again: stretched copies of the one freed would pass for its.
        const bool reused = !c.Source.expired() || c.Version != 0;
        c.Source = texture;
        c.Version = 0;
        c.Keeps = 0;
        ++_texturesCreated;
        if (reused) ForgetCopiesOf(texture.get());
    }
    c.LastFrame = _frames;
    if (c.Version != texture->Version() || c.Pixels.Width != texture->Width() || c.Pixels.Height != texture->Height()) {
        const std::vector<uint8_t>& px = texture->Pixels();
        if (px.size() < static_cast<size_t>(texture->Width()) * static_cast<size_t>(texture->Height()) * 4)
            return nullptr;
        soft::FromRgba(px.data(), texture->Width(), texture->Height(), c.Pixels);
        c.Version = texture->Version();
        // The converted copy is the one drawn; a picture that can be decoded again need not
        // keep its own.
        c.Reloadable = texture->ReleasePixels();
    }
    return &c.Pixels;
}

void SdlRenderer::PrepareTexture(const TexturePtr& texture, bool keep) {
    if (!texture) return;
    if (!_soft) {
        Upload(texture);
        return;
    }
    if (!Convert(texture)) return;
    if (keep) ++_images[texture.get()].Keeps;
}

void SdlRenderer::Unkeep(const Texture* texture) {
    const auto it = _images.find(texture);
    if (it != _images.end() && it->second.Keeps > 0) --it->second.Keeps;
}

void SdlRenderer::DrawQuad(const TexturePtr& texture, const Vector2 c[4], Rect uv, Color color) {
    const float h = static_cast<float>(Height());
    // Corners that a rotation of nothing left a millionth of a pixel apart still make a plain
    // rectangle: its edges are rounded to whole pixels anyway.
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    // A rectangle may also be mirrored (the back of a turned card): its corners come right to
    // left or top to bottom.
    const bool axisAligned = same(c[0].x, c[1].x) && same(c[2].x, c[3].x) && same(c[0].y, c[3].y) &&
                             same(c[1].y, c[2].y) && c[0].x != c[3].x && c[0].y != c[1].y && uv.width > 0 &&
                             uv.height > 0;
    if (!axisAligned) {
        Renderer::DrawQuad(texture, c, uv, color);
        return;
    }
    const bool mirrorX = c[0].x > c[3].x;
    const bool mirrorY = c[0].y > c[1].y;
    if (_soft) {
        DrawSoftQuad(texture, c, uv, color, mirrorX, mirrorY);
        return;
    }
    if (mirrorX || mirrorY) {
        Renderer::DrawQuad(texture, c, uv, color);
        return;
    }
    // The fast path of a plain rectangle.
    // Edges snap to whole pixels, each rounded the same way wherever it is shared, so the nine
    // parts of a sliced frame meet without seams at any scale.
    const float left = std::round(c[0].x), right = std::round(c[3].x);
    const float top = std::round(h - c[1].y), bottom = std::round(h - c[0].y);
    if (right <= left || bottom <= top) return;
    const SDL_FRect dst{left, top, right - left, bottom - top};
    const uint8_t alpha = Byte(color.a);
    if (!texture) {
        SDL_SetRenderDrawBlendMode(_renderer, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(_renderer, Byte(color.r), Byte(color.g), Byte(color.b), alpha);
        SDL_RenderFillRectF(_renderer, &dst);
        return;
    }
    Uploaded* u = Upload(texture);
    if (!u) return;
    // A tint is the texture's colour and alpha modulation: a fade changes two bytes of state,
    // never the pixels.
    SDL_Texture* t = u->Handle;
    SDL_SetTextureBlendMode(t, u->Opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const float tw = static_cast<float>(texture->Width());
    const float th = static_cast<float>(texture->Height());
    const SDL_Rect src{static_cast<int>(std::lround(uv.x * tw)), static_cast<int>(std::lround((1.0f - uv.YMax()) * th)),
                       static_cast<int>(std::lround(uv.width * tw)), static_cast<int>(std::lround(uv.height * th))};
    if (src.w <= 0 || src.h <= 0) return;
    SDL_SetTextureColorMod(t, Byte(color.r), Byte(color.g), Byte(color.b));
    SDL_SetTextureAlphaMod(t, alpha);
    SDL_RenderCopyF(_renderer, t, &src, &dst);
}

namespace {

void CopyRows(soft::Pixel* to, size_t toStride, const soft::Pixel* from, size_t fromStride, int32_t width,
              int32_t height) {
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(to + static_cast<size_t>(y) * toStride, from + static_cast<size_t>(y) * fromStride,
                    static_cast<size_t>(width) * sizeof(soft::Pixel));
}

}  // namespace

bool SdlRenderer::SaveLayer() {
    if (!_soft || !_target.Pixels) return false;
    ClearUnder(_target.Bounds(), false);
    const size_t w = static_cast<size_t>(_target.Width);
    _layer.resize(w * static_cast<size_t>(_target.Height));
    CopyRows(_layer.data(), w, _target.Pixels, static_cast<size_t>(_target.Stride), _target.Width, _target.Height);
    _layerWidth = _target.Width;
    _layerHeight = _target.Height;
    _layerUsed = _frames;
    _layerFrame = _frames;
    return true;
}

bool SdlRenderer::RestoreLayer() {
    if (!_soft || !_target.Pixels || _layer.empty() || _layerWidth != _target.Width || _layerHeight != _target.Height)
        return false;
    _restorePending = true;
    _pendingClears.clear();
    _layerUsed = _frames;
    return true;
}

void SdlRenderer::RestoreNow() {
    if (!_restorePending) return;
    _restorePending = false;
    const size_t stride = static_cast<size_t>(_target.Stride);
    const size_t width = static_cast<size_t>(_target.Width);
    if (_presentWhole) {
        CopyRows(_target.Pixels, stride, _layer.data(), width, _target.Width, _target.Height);
        return;
    }
    // A frame drawn in parts starts each of its areas from the copy; the rest of the screen
    // already shows the frame before.
    for (const SDL_Rect& r : _presentRects) {
        const size_t at = static_cast<size_t>(r.y) * width + static_cast<size_t>(r.x);
        CopyRows(_target.Pixels + static_cast<size_t>(r.y) * stride + r.x, stride, _layer.data() + at, width, r.w, r.h);
    }
}

void SdlRenderer::ClearUnder(const soft::IRect& drawn, bool opaque) {
    RestoreNow();
    if (_pendingClears.empty()) return;
    const soft::IRect covered = soft::Intersect(drawn, _clip);
    for (size_t i = 0; i < _pendingClears.size();) {
        const soft::IRect& pending = _pendingClears[i];
        if (soft::Intersect(covered, pending).Empty()) {
            ++i;
            continue;
        }
        // A draw that replaces every pixel of the area makes its clear needless.
        if (!(opaque && soft::Intersect(covered, pending) == pending)) soft::Clear(_target, pending, _clearColour);
        _pendingClears[i] = _pendingClears.back();
        _pendingClears.pop_back();
    }
}

void SdlRenderer::DrawSoftQuad(const TexturePtr& texture, const Vector2 c[4], Rect uv, Color color, bool mirrorX,
                               bool mirrorY) {
    const float h = static_cast<float>(_target.Height);
    // Edges snap to whole pixels, each rounded the same way wherever it is shared, so the nine
    // parts of a sliced frame meet without seams at any scale.
    const int32_t left = static_cast<int32_t>(std::lround(std::min(c[0].x, c[3].x)));
    const int32_t right = static_cast<int32_t>(std::lround(std::max(c[0].x, c[3].x)));
    const int32_t top = static_cast<int32_t>(std::lround(h - std::max(c[0].y, c[1].y)));
    const int32_t bottom = static_cast<int32_t>(std::lround(h - std::min(c[0].y, c[1].y)));
    if (right <= left || bottom <= top) return;
    const soft::IRect to{left, top, right - left, bottom - top};
    if (!texture) {
        if (_restorePending && soft::Intersect(to, _target.Bounds()) == _target.Bounds() && _clip == _target.Bounds()) {
            _restorePending = false;
            soft::FillOver(_target, _layer.data(), static_cast<size_t>(_target.Width), ToTint(color));
            return;
        }
        ClearUnder(to, Byte(color.a) == 255);
        soft::Fill(_target, to, _clip, ToTint(color));
        return;
    }
    const soft::Image* image = Convert(texture);
    if (!image) return;
    ClearUnder(to, image->Opaque && Byte(color.a) == 255);
    const float tw = static_cast<float>(texture->Width());
    const float th = static_cast<float>(texture->Height());
    const soft::IRect src{
        static_cast<int32_t>(std::lround(uv.x * tw)), static_cast<int32_t>(std::lround((1.0f - uv.YMax()) * th)),
        static_cast<int32_t>(std::lround(uv.width * tw)), static_cast<int32_t>(std::lround(uv.height * th))};
    if (src.Empty()) return;
    if ((src.W == 1 && to.W != 1) || (src.H == 1 && to.H != 1)) {
        DrawSoftLine(*image, src, to, ToTint(color), mirrorX, mirrorY);
        return;
    }
    if (src.W != to.W || src.H != to.H) {
        // A copy keeps what lies on screen: a band drawn twice the window's length (so that it
        // still reaches the corners when an effect shrinks it) keeps the window's length.
        const soft::IRect shown = soft::Intersect(to, _target.Bounds());
        const ScaledKey key{texture.get(),  src.X,          src.Y,   src.W,   src.H,   to.W,   to.H,
                            shown.X - to.X, shown.Y - to.Y, shown.W, shown.H, mirrorX, mirrorY};
        if (const Scaled* scaled = shown.Empty() ? nullptr : ScaledCopy(*image, texture->Version(), key)) {
            if (scaled->Uniform)
                soft::Fill(_target, to, _clip, soft::Tinted(scaled->Colour, ToTint(color)));
            else
                soft::Blit(_target, scaled->Pixels, {0, 0, shown.W, shown.H}, shown, _clip, ToTint(color));
            return;
        }
    }
    soft::Blit(_target, *image, src, to, _clip, ToTint(color), mirrorX, mirrorY);
}

void SdlRenderer::DrawSoftLine(const soft::Image& image, const soft::IRect& src, const soft::IRect& to, soft::Tint tint,
                               bool mirrorX, bool mirrorY) {
    const soft::IRect shown = soft::Intersect(soft::Intersect(to, _clip), _target.Bounds());
    if (shown.Empty()) return;
    // Sampled only where the draw shows, as a stretched blit samples it, so a part of the
    // draw gives the pixels of the whole.
    if (src.W == 1) {
        soft::Stretch(image, src, to.W, to.H, {shown.X - to.X, shown.Y - to.Y, 1, shown.H}, mirrorX, mirrorY, _line);
        for (int32_t y = 0; y < shown.H; ++y)
            soft::Fill(_target, {shown.X, shown.Y + y, shown.W, 1}, _clip,
                       soft::Tinted(_line.Pixels[static_cast<size_t>(y)], tint));
        return;
    }
    soft::Stretch(image, src, to.W, to.H, {shown.X - to.X, shown.Y - to.Y, shown.W, 1}, mirrorX, mirrorY, _line);
    for (int32_t y = 0; y < shown.H; ++y)
        soft::Blit(_target, _line, {0, 0, shown.W, 1}, {shown.X, shown.Y + y, shown.W, 1}, _clip, tint);
}

size_t SdlRenderer::ScaledKeyHash::operator()(const ScaledKey& k) const {
    size_t h = std::hash<const void*>()(k.Source);
    for (int32_t v : {k.X, k.Y, k.W, k.H, k.DrawW, k.DrawH, k.PartX, k.PartY, k.PartW, k.PartH,
                      int32_t{k.MirrorX} * 2 + int32_t{k.MirrorY}})
        h = h * 1000003u ^ std::hash<int32_t>()(v);
    return h;
}

const SdlRenderer::Scaled* SdlRenderer::ScaledCopy(const soft::Image& image, uint64_t version, const ScaledKey& key) {
    const soft::IRect part{key.X, key.Y, key.W, key.H};
    auto it = _scaled.find(key);
    if (it == _scaled.end()) {
        // Sampled as drawn until the same size is drawn in three frames running: a size seen
        // once or twice is likely a step of an animation, and is only noted in lists that keep
        // their capacity.
        if (_seenNow.size() < _seenNow.capacity()) _seenNow.push_back(key);
        auto seen = [&key](const std::vector<ScaledKey>& keys) {
            return std::find(keys.begin(), keys.end(), key) != keys.end();
        };
        if (!seen(_seenBefore) || !seen(_seenEarlier)) return nullptr;
        soft::Pixel colour = 0;
        const bool uniform = soft::Uniform(image, part, colour);
        auto node = TakeSpare(uniform ? 0 : static_cast<size_t>(key.PartW) * static_cast<size_t>(key.PartH),
                              uniform ? 0 : static_cast<size_t>(key.PartH));
        // All the buffers are in use: drawn as sampled, as before the size held.
        if (node.empty()) return nullptr;
        node.key() = key;
        node.mapped().Version = 0;  // pictures count their versions from 1: not made yet
        it = _scaled.insert(std::move(node)).position;
    }
    Scaled& s = it->second;
    s.LastFrame = _frames;
    if (s.Version == version) return &s;
    s.Uniform = soft::Uniform(image, part, s.Colour);
    if (s.Uniform) {
        s.Pixels.Pixels.clear();
        s.Pixels.Rows.clear();
        s.Pixels.Width = s.Pixels.Height = 0;
    } else if (s.Pixels.Pixels.capacity() < static_cast<size_t>(key.PartW) * static_cast<size_t>(key.PartH) ||
               s.Pixels.Rows.capacity() < static_cast<size_t>(key.PartH)) {
        // A picture changed under a copy of one colour: its node goes back, and a buffer that
        // holds the new pixels is taken when the size holds again.
        _spareScaled.push_back(_scaled.extract(it));
        return nullptr;
    } else {
        soft::Stretch(image, part, key.DrawW, key.DrawH, {key.PartX, key.PartY, key.PartW, key.PartH}, key.MirrorX,
                      key.MirrorY, s.Pixels);
    }
    s.Version = version;
    return &s;
}

void SdlRenderer::ForgetCopiesOf(const Texture* texture) {
    for (auto it = _scaled.begin(); it != _scaled.end();) {
        auto next = std::next(it);
        if (it->first.Source == texture) _spareScaled.push_back(_scaled.extract(it));
        it = next;
    }
}

SdlRenderer::ScaledNode SdlRenderer::TakeSpare(size_t pixels, size_t rows) {
    // The spare whose buffer holds the copy most closely, so that the large ones are there for
    // large copies.
    auto best = _spareScaled.end();
    for (auto s = _spareScaled.begin(); s != _spareScaled.end(); ++s) {
        const soft::Image& px = s->mapped().Pixels;
        if (px.Pixels.capacity() < pixels || px.Rows.capacity() < rows) continue;
        if (best == _spareScaled.end() || px.Pixels.capacity() < best->mapped().Pixels.Pixels.capacity()) best = s;
    }
    if (best == _spareScaled.end()) return {};
    ScaledNode node = std::move(*best);
    if (best != std::prev(_spareScaled.end())) *best = std::move(_spareScaled.back());
    _spareScaled.pop_back();
    return node;
}

void SdlRenderer::DrawTriangles(const TexturePtr& texture, std::span<const UiVertex> vertices,
                                std::span<const int32_t> indices) {
    if (vertices.empty() || indices.empty()) return;
    const float h = static_cast<float>(Height());
    if (_soft) {
        const soft::Image* image = texture ? Convert(texture) : nullptr;
        if (texture && !image) return;
        const float tw = image ? static_cast<float>(image->Width) : 0.0f;
        const float th = image ? static_cast<float>(image->Height) : 0.0f;
        // Kept in a buffer of the renderer's, so a triangle draw allocates nothing once the
        // largest mesh has been seen.
        _softVertices.clear();
        for (const UiVertex& u : vertices)
            _softVertices.push_back({u.Position.x, h - u.Position.y, u.Uv.x * tw, (1.0f - u.Uv.y) * th,
                                     Mathf::Clamp01(u.Tint.r), Mathf::Clamp01(u.Tint.g), Mathf::Clamp01(u.Tint.b),
                                     Mathf::Clamp01(u.Tint.a)});
        const size_t n = _softVertices.size();
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const soft::Vertex& v : _softVertices) {
            x0 = std::min(x0, v.X);
            y0 = std::min(y0, v.Y);
            x1 = std::max(x1, v.X);
            y1 = std::max(y1, v.Y);
        }
        if (x0 <= x1 && y0 <= y1) {
            auto pixel = [](float v) { return static_cast<int32_t>(std::clamp(v, -1.0f, 1.0e6f)); };
            ClearUnder({pixel(x0) - 1, pixel(y0) - 1, pixel(x1) - pixel(x0) + 3, pixel(y1) - pixel(y0) + 3}, false);
        }
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const auto a = static_cast<size_t>(indices[i]);
            const auto b = static_cast<size_t>(indices[i + 1]);
            const auto c = static_cast<size_t>(indices[i + 2]);
            if (a >= n || b >= n || c >= n) continue;
            // Triangles a, b, c and a, c, d make a quad (a turned picture is one): drawn in one pass.
            if (i + 5 < indices.size() && indices[i + 3] == indices[i] && indices[i + 4] == indices[i + 2] &&
                static_cast<size_t>(indices[i + 5]) < n) {
                soft::Quad(_target, image, _softVertices[a], _softVertices[b], _softVertices[c],
                           _softVertices[static_cast<size_t>(indices[i + 5])], _clip);
                i += 3;
                continue;
            }
            soft::Triangle(_target, image, _softVertices[a], _softVertices[b], _softVertices[c], _clip);
        }
        return;
    }
    // SDL's vertex layout is kept in a buffer of the renderer's, so a triangle draw allocates
    // nothing once the largest mesh has been seen.
    std::vector<SDL_Vertex>& v = _vertices;
    v.clear();
    for (const UiVertex& u : vertices)
        v.push_back({{u.Position.x, h - u.Position.y},
                     {Byte(u.Tint.r), Byte(u.Tint.g), Byte(u.Tint.b), Byte(u.Tint.a)},
                     {u.Uv.x, 1.0f - u.Uv.y}});
    Uploaded* u = texture ? Upload(texture) : nullptr;
    SDL_Texture* t = u ? u->Handle : nullptr;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    }
    SDL_RenderGeometry(_renderer, t, v.data(), static_cast<int>(v.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

SDL_Surface* SdlRenderer::Capture() {
    const int w = Width();
    const int h = Height();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    if (_soft) {
        // Colours are kept premultiplied; a written picture has them straight.
        for (int y = 0; y < h && y < _target.Height; ++y) {
            const soft::Pixel* from = _target.Pixels + static_cast<size_t>(y) * static_cast<size_t>(_target.Stride);
            auto* to =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
            for (int x = 0; x < w && x < _target.Width; ++x) to[x] = Straight(from[x]);
        }
    } else if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

bool SdlRenderer::SavePng(const std::string& path) {
    SDL_Surface* s = Capture();
    if (!s) {
        _error = std::string("the frame could not be read: ") + SDL_GetError();
        return false;
    }
    // Encoded in memory first: the image library's own file writing does not report a failed
    // write, so a full disk left a cut picture that was reported as written.
    std::string png;
    bool encoded = false;
    if (SDL_RWops* out = SDL_AllocRW()) {
        *out = SDL_RWops{};
        out->type = SDL_RWOPS_UNKNOWN;
        out->size = UnknownSize;
        out->seek = NoSeek;
        out->read = NoRead;
        out->write = AppendToString;
        out->close = FreeStringWriter;
        out->hidden.unknown.data1 = &png;
        encoded = IMG_SavePNG_RW(s, out, 1) == 0;  // closes `out`
        if (!encoded) _error = std::string("the picture could not be encoded: ") + IMG_GetError();
    } else {
        _error = std::string("the picture could not be encoded: ") + SDL_GetError();
    }
    SDL_FreeSurface(s);
    if (!encoded) return false;
    return WriteFileWhole(path, png, _error);
}

Color SdlRenderer::ReadPixel(int32_t x, int32_t y) {
    const int h = Height();
    SDL_Rect r{x, h - 1 - y, 1, 1};
    uint32_t px = 0;
    if (_soft) {
        if (x < 0 || x >= _target.Width || r.y < 0 || r.y >= _target.Height) return Color::Clear();
        px = Straight(_target.Pixels[static_cast<size_t>(r.y) * static_cast<size_t>(_target.Stride) + x]);
    } else if (SDL_RenderReadPixels(_renderer, &r, SDL_PIXELFORMAT_ARGB8888, &px, 4) != 0)
        return Color::Clear();
    return Color::FromBytes(static_cast<uint8_t>(px >> 16), static_cast<uint8_t>(px >> 8), static_cast<uint8_t>(px),
                            static_cast<uint8_t>(px >> 24));
}

}  // namespace engine
