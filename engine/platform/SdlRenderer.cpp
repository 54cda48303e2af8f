// SDL2 drawing of quads and triangles, texture uploads and PNG capture.
#include "engine/platform/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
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
    for (auto& [key, t] : _scaled)
        if (t.Handle) SDL_DestroyTexture(t.Handle);
    _scaled.clear();
    if (_frame) SDL_DestroyTexture(_frame);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
    // SDL_image stays initialised: its set-up is process-wide, not counted, and another
    // renderer may still be writing pictures.
}

std::unique_ptr<SdlRenderer> SdlRenderer::ForWindow(SDL_Window* window, std::string& error) {
    auto r = std::make_unique<SdlRenderer>();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    r->_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!r->_renderer) r->_renderer = SDL_CreateRenderer(window, -1, 0);
    if (!r->_renderer) {
        error = std::string("no renderer for the window: ") + SDL_GetError();
        return nullptr;
    }
    IMG_Init(IMG_INIT_PNG);
    SDL_SetRenderDrawBlendMode(r->_renderer, SDL_BLENDMODE_BLEND);
    // The software rasteriser samples a scaled picture cut by a clip a little differently from
    // the whole picture, so a part drawn again would show its seams: it draws whole frames.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r->_renderer, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0) {
        r->_frameFailed = true;
        r->_software = true;
    }
    return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::Offscreen(int32_t width, int32_t height, std::string& error) {
    auto r = std::make_unique<SdlRenderer>();
    r->_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->_surface) {
        error = std::string("no off-screen surface: ") + SDL_GetError();
        return nullptr;
    }
    r->_renderer = SDL_CreateSoftwareRenderer(r->_surface);
    if (!r->_renderer) {
        error = std::string("no software renderer: ") + SDL_GetError();
        return nullptr;
    }
    r->_software = true;
    IMG_Init(IMG_INIT_PNG);
    SDL_SetRenderDrawBlendMode(r->_renderer, SDL_BLENDMODE_BLEND);
    return r;
}

int32_t SdlRenderer::Width() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return w;
}

int32_t SdlRenderer::Height() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return h;
}

void SdlRenderer::UseFrameTexture() {
    if (_surface || _frameFailed) return;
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
    UseFrameTexture();
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, Byte(clear.r), Byte(clear.g), Byte(clear.b), Byte(clear.a));
    SDL_RenderClear(_renderer);
}

void SdlRenderer::BeginFrameIn(Color clear, Rect area) {
    UseFrameTexture();
    if (!KeepsFrame()) {
        BeginFrame(clear);
        return;
    }
    // A clear ignores the clip: the area is filled instead, replacing what it held.
    const SDL_Rect r = ToSdl(area);
    SDL_RenderSetClipRect(_renderer, &r);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, Byte(clear.r), Byte(clear.g), Byte(clear.b), Byte(clear.a));
    SDL_RenderFillRect(_renderer, &r);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::EndFrame() {
    if (_frame) {
        SDL_SetRenderTarget(_renderer, nullptr);
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_RenderCopy(_renderer, _frame, nullptr, nullptr);
    }
    for (const std::string& path : _captures)
        _captureResults.emplace_back(path, SavePng(path) ? std::string() : _error);
    _captures.clear();
    if (_surface)
        SDL_RenderFlush(_renderer);
    else
        SDL_RenderPresent(_renderer);
    ++_frames;
    if (_frames % 120 == 0) Purge();
}

void SdlRenderer::Purge() {
    // Stretched copies not drawn for a while (a size passed through by an animation) go.
    for (auto it = _scaled.begin(); it != _scaled.end();) {
        if (_frames - it->second.LastFrame > 60 || !_textures.count(it->first.Source)) {
            if (it->second.Handle) SDL_DestroyTexture(it->second.Handle);
            it = _scaled.erase(it);
        } else {
            ++it;
        }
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

SDL_Rect SdlRenderer::ToSdl(const Rect& r) const {
    const int h = Height();
    return {static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(static_cast<float>(h) - r.YMax())),
            static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
}

void SdlRenderer::SetClip(std::optional<Rect> r) {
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
        // The target's own layout, so the software renderer takes its fast blitters.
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

void SdlRenderer::DrawQuad(const TexturePtr& texture, const Vector2 c[4], Rect uv, Color color) {
    const float h = static_cast<float>(Height());
    const bool axisAligned = c[0].x == c[1].x && c[2].x == c[3].x && c[0].y == c[3].y && c[1].y == c[2].y &&
                             c[0].x < c[3].x && c[0].y < c[1].y && uv.width > 0 && uv.height > 0;
    if (!axisAligned) {
        Renderer::DrawQuad(texture, c, uv, color);
        return;
    }
    // The fast path of a plain rectangle: the software renderer blits these directly.
    // Edges snap to whole pixels, each rounded the same way wherever it is shared, so the nine
    // parts of a sliced frame meet without seams at any scale.
    const float left = std::round(c[0].x), right = std::round(c[3].x);
    const float top = std::round(h - c[1].y), bottom = std::round(h - c[0].y);
    if (right <= left || bottom <= top) return;
    const SDL_FRect dst{left, top, right - left, bottom - top};
    const uint8_t alpha = Byte(color.a);
    if (!texture) {
        // Opaque fills skip blending: a full-screen background costs a plain fill.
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
    SDL_Rect part = src;
    if (_software && (src.w != static_cast<int>(dst.w) || src.h != static_cast<int>(dst.h)))
        if (SDL_Texture* scaled = ScaledCopy(*u, *texture,
                                             {texture.get(), src.x, src.y, src.w, src.h, static_cast<int32_t>(dst.w),
                                              static_cast<int32_t>(dst.h)})) {
            SDL_SetTextureBlendMode(scaled, u->Opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            t = scaled;
            part = {0, 0, static_cast<int>(dst.w), static_cast<int>(dst.h)};
        }
    SDL_SetTextureColorMod(t, Byte(color.r), Byte(color.g), Byte(color.b));
    SDL_SetTextureAlphaMod(t, alpha);
    SDL_RenderCopyF(_renderer, t, &part, &dst);
}

size_t SdlRenderer::ScaledKeyHash::operator()(const ScaledKey& k) const {
    size_t h = std::hash<const void*>()(k.Source);
    for (int32_t v : {k.X, k.Y, k.W, k.H, k.DrawW, k.DrawH}) h = h * 1000003u ^ std::hash<int32_t>()(v);
    return h;
}

SDL_Texture* SdlRenderer::ScaledCopy(const Uploaded& u, const Texture& texture, const ScaledKey& key) {
    auto it = _scaled.find(key);
    if (it == _scaled.end()) {
        // Stretched as drawn the first time: a size seen once may be a step of an animation.
        _scaled.emplace(key, Scaled{nullptr, 0, _frames});
        return nullptr;
    }
    Scaled& s = it->second;
    const int64_t last = s.LastFrame;
    s.LastFrame = _frames;
    if (s.Handle && s.Version == texture.Version()) return s.Handle;
    if (!s.Handle) {
        if (last < _frames - 1) return nullptr;  // not drawn in two frames running yet
        s.Handle =
            SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, key.DrawW, key.DrawH);
        if (!s.Handle) return nullptr;
    }
    // The stretch the rasteriser makes for each such draw, without the blend and the tint that
    // the draw applies afterwards.
    SDL_Rect clip{};
    SDL_RenderGetClipRect(_renderer, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(_renderer) == SDL_TRUE;
    SDL_Texture* target = SDL_GetRenderTarget(_renderer);
    SDL_SetRenderTarget(_renderer, s.Handle);
    SDL_SetTextureBlendMode(u.Handle, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(u.Handle, 255, 255, 255);
    SDL_SetTextureAlphaMod(u.Handle, 255);
    const SDL_Rect from{key.X, key.Y, key.W, key.H};
    SDL_RenderCopy(_renderer, u.Handle, &from, nullptr);
    SDL_SetRenderTarget(_renderer, target);
    SDL_RenderSetClipRect(_renderer, clipped ? &clip : nullptr);
    s.Version = texture.Version();
    return s.Handle;
}

void SdlRenderer::DrawTriangles(const TexturePtr& texture, std::span<const UiVertex> vertices,
                                std::span<const int32_t> indices) {
    if (vertices.empty() || indices.empty()) return;
    const float h = static_cast<float>(Height());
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
    if (_surface) {
        SDL_RenderFlush(_renderer);
        SDL_BlitSurface(_surface, nullptr, s, nullptr);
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
    if (_surface) SDL_RenderFlush(_renderer);
    if (SDL_RenderReadPixels(_renderer, &r, SDL_PIXELFORMAT_ARGB8888, &px, 4) != 0) return Color::Clear();
    return Color::FromBytes(static_cast<uint8_t>(px >> 16), static_cast<uint8_t>(px >> 8), static_cast<uint8_t>(px),
                            static_cast<uint8_t>(px >> 24));
}

}  // namespace engine
