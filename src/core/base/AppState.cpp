#include "base/AppState.h"

#include "base/Error.h"
#include "base/Shell.h"

namespace vx {

FileSystem& AppState::fs() const {
    if (!fileSystem) Raise(err::ObjectNotSet);
    return *fileSystem;
}

QImage AppState::loadProgramPicture(const QString& name) {
    const QString path = programPath(name);
    if (startPictures && shell.messagesShown() == 0)
        if (std::optional<QImage> picture = startPictures->take(path)) return *std::move(picture);
    return LoadPicture(path);
}

std::unique_ptr<PictureReadAhead> ReadStartPicturesAhead(const QString& programDir) {
    return std::make_unique<PictureReadAhead>([programDir] {
        QStringList files;
        for (const char* name : {"zMultiS.ico", "zExit.ico", "UpA.ico", "DownA.ico", "LeftA.ico",
                                 "Trash.ico", "Splash1.jpg"})
            files.push_back(JoinPath(programDir, QString::fromLatin1(name)));
        return files;
    });
}

}  // namespace vx
