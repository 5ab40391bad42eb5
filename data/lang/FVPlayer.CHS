<?xml version="1.0" encoding="UTF-8"?>
<XLMPack>
  <General>
    <Language _="简体中文"/>
    <FontName _="Noto Sans CJK SC"/>
  </General>
  <TfrmAbout>
    <self Caption="关于..."/>
    <lblCaption Caption="Folivo（播放器）"/>
    <lblWebSite Caption="网站："/>
    <lblMail Caption="邮箱："/>
    <btnLicences Caption="许可证..."/>
    <btnClose Caption="关闭"/>
  </TfrmAbout>
  <TfrmLicences>
    <self Caption="许可证"/>
    <btnClose Caption="关闭"/>
  </TfrmLicences>
  <TfrmControl>
    <btn1 Hint="翻到封面"/>
    <btn2 Hint="上一页"/>
    <btn3 Hint="下一页"/>
    <btn4 Hint="翻到封底"/>
    <btn5 Hint="自动翻页"/>
    <btn6 Hint="退出"/>
  </TfrmControl>
  <TPagger>
    <FlipToPrevious _="翻到上一页"/>
    <FlipToNext _="翻到下一页"/>
  </TPagger>
  <TImageViewer>
    <ViewImage _="查看图片..."/>
    <ImagePhotoItemNil _="未指定图片项目。"/>
    <ImagePhotoItemNotAssigned _="尚未指定图片项目！"/>
  </TImageViewer>
  <TfrmMain>
    <self Caption="Folivo 播放器"/>
    <lblHomePage Caption="https://folivo.example.org/"/>
    <btnViewImage Hint="查看图片..."/>
    <btn1 Hint="翻到封面"/>
    <btn2 Hint="上一页"/>
    <btn3 Hint="下一页"/>
    <btn4 Hint="翻到封底"/>
    <btn5 Hint="自动翻页"/>
    <btn6 Hint="退出"/>
    <m_FlipFrontCover Caption="封面" Hint="封面"/>
    <m_FlipPrevious Caption="上一页" Hint="上一页"/>
    <m_FlipNext Caption="下一页" Hint="下一页"/>
    <m_FlipBackCover Caption="封底" Hint="封底"/>
    <m_ShowControlPanel Caption="显示控制面板" Hint="显示控制面板"/>
    <m_About Caption="关于..." Hint="关于"/>
    <m_Exit Caption="退出" Hint="退出"/>
  </TfrmMain>
  <TfrmAlbumPassword>
    <self Caption="相册密码..."/>
    <grp1 Caption="请输入密码："/>
    <lbl1_1 Caption="密码："/>
    <btnOk Caption="确定"/>
    <btnCancel Caption="取消"/>
  </TfrmAlbumPassword>
  <TfrmProgress>
    <self Caption="正在处理..."/>
    <btnCancel Caption="取消"/>
  </TfrmProgress>
  <TfrmImageViewer>
    <self Caption="图片查看器..."/>
  </TfrmImageViewer>
  <TPhotoPage>
    <AskOpenLink _="此相册链接到 [%s]，它不是网址。要打开吗？"/>
    <NoPhotoItemImplemented _="此项目没有可用的显示方式！"/>
    <FRdPageNotAssigned _="视图尚未关联页面！"/>
    <ErrorWhenLink _="打开链接 [%s] 时出错！"/>
    <UnknownLink _="未知的链接 [%s]！"/>
  </TPhotoPage>
  <TMultiSelecter>
    <CanNotSelectNil _="无法选择空项目！"/>
    <CanNotDeselectNil _="无法取消选择空项目！"/>
  </TMultiSelecter>
  <TPhotoItem>
    <FlipToPage _="翻到页面：%s"/>
    <GoToURL _="转到网址：“%s”"/>
  </TPhotoItem>
  <TPhotoItems>
    <CanNotFoundItemToDelete _="找不到要删除的项目！"/>
    <IndexOutOfBound _="索引超出范围！"/>
  </TPhotoItems>
  <TExifReader>
    <CannotOpenFile _="无法打开文件“%s”。%s"/>
    <NotJpegImage _="文件不是有效的 JPEG 图片！"/>
    <NoExifInfo _="文件中没有 EXIF 信息！"/>
  </TExifReader>
  <TFileImageManager>
    <FileNotExists _="文件 [%s] 不存在！"/>
    <NotSupportFile _="不支持文件 [%s]！"/>
  </TFileImageManager>
  <TFileThemeManager2>
    <ThemeFileNotExists _="主题文件 [%s] 不存在！"/>
    <CanNotLocateImage _="找不到主题图片 [%s]！"/>
    <LoadingTheme _="正在加载 %s"/>
    <LoadThemeError _="加载主题文件 [%s] 时出错！"/>
    <InvalidThemeId _="“%s”不是有效的主题 ID"/>
  </TFileThemeManager2>
  <TImageLoader>
    <DamagedPicture _="无法读取图片 [%s]：%s"/>
    <PictureTooLarge _="图片 [%s] 太大（%s x %s 像素）！"/>
    <DecoderManagerNotInit _="图片解码器尚未初始化！"/>
    <NotEnoughMemoryToScale _="内存不足，无法缩放图片"/>
    <CanNotWriteFile _="无法写入文件 [%s]：%s"/>
  </TImageLoader>
  <TFileMaskManager>
    <MaskNotExists _="蒙版 %s 不存在！"/>
  </TFileMaskManager>
  <TAlbumManager>
    <IndexOutOfRange _="索引 %d 超出范围！"/>
    <CreatingPage _="正在创建页面..."/>
    <InitializingPage _="正在初始化第 %d 页..."/>
    <InitializingContents _="正在初始化内容..."/>
    <CanNotInsertBefortFrontCover _="不能在封面之前插入页面！"/>
    <CanNotInsertAfterBackCover _="不能在封底之后插入页面！"/>
    <CanNotDeleteFrontCover _="不能删除封面！"/>
    <CanNotDeleteBackCover _="不能删除封底！"/>
    <CanNotInsertImage _="无法在第 [%d] 页插入图片！"/>
    <CanNotInsertText _="无法在第 [%d] 页插入文本！"/>
    <CanNotInsertShape _="无法在第 [%d] 页插入图形！"/>
    <CanNotEditPage _="无法编辑第 [%d] 页的属性！"/>
    <CanNotFlipToPage _="无法翻到第 [%d] 页！"/>
    <SavingPage _="正在保存第 %d 页..."/>
    <FileNotExists _="文件 [%s] 不存在！"/>
    <FileNotCorrect _="文件 [%s] 不是有效的相册文件！"/>
    <VersionError _="此文件由更新版本的 Folivo 创建，无法打开！"/>
    <CheckingPassword _="正在验证密码..."/>
    <MustEnterPassword _="必须输入密码！"/>
    <PasswordIsWrong _="密码错误。"/>
    <ProtectedDamaged _="受保护的相册 [%s] 已损坏。"/>
    <WrongPassword _="密码不正确！"/>
    <LoadingPage _="正在加载第 %d 页..."/>
    <PackingFile _="正在打包 %s ..."/>
    <CannotCreateFolder _="无法创建文件夹“%s”。"/>
  </TAlbumManager>
  <TImageRdItem>
    <NotSupportFunction _="不支持此功能！"/>
    <ViewImage _="查看图片..."/>
    <Pixmend _="Pixmend..."/>
    <CreateExifNote _="创建 EXIF 信息注释"/>
  </TImageRdItem>
  <TRdItem>
    <InvalidInteger _="“%s”不是有效的整数"/>
    <NotEnableExtendFunction _="扩展功能不可用！"/>
  </TRdItem>
  <TRdItemClassManager>
    <LoadingClass _="正在加载 %s"/>
  </TRdItemClassManager>
  <TRdPage>
    <UnknownItemClass _="未知的项目类型 %s！"/>
    <IndexOutOfRange _="索引 %d 超出范围！"/>
    <CanNotFoundItem _="找不到项目！"/>
    <CanNotLocateClassName _="找不到项目的类型名称"/>
    <CanNotLoadPage _="无法加载 PAGEID 为 %d 的页面。"/>
  </TRdPage>
  <TFilePictureLoader>
    <CanNotReadPicture _="无法读取图片 [%s]"/>
  </TFilePictureLoader>
  <TDBImageManager>
    <CanNotLocateImage _="找不到图片“%s”！"/>
  </TDBImageManager>
  <TDBThemeManager>
    <CanNotLocateImage _="找不到主题图片“%s”！"/>
  </TDBThemeManager>
  <TDBMaskManager>
    <CanNotLocateMask _="找不到蒙版“%s”！"/>
  </TDBMaskManager>
  <TSoundFile>
    <SoundLeftOut _="已跳过声音文件 [%s]：它不是声音文件，或大于 100 MB。"/>
  </TSoundFile>
  <TSafeFileReplace>
    <CannotReplace _="无法替换 [%s]：%s"/>
    <CannotOpen _="无法打开 [%s]：%s"/>
    <CannotWrite _="无法写入 [%s]：%s"/>
    <CannotCreate _="无法创建 [%s]：%s"/>
    <CannotCreateFile _="无法创建文件 %s"/>
  </TSafeFileReplace>
  <TMissingFiles>
    <Album _="相册"/>
    <FrontCover _="封面"/>
    <BackCover _="封底"/>
    <PageNo _="第 %d 页"/>
  </TMissingFiles>
  <TAlbumPack>
    <PackTooLarge _="相册的文件合计超过了相册文件能容纳的大小（%d MB）。请少打包一些文件，或把图片缩放到更小的尺寸。"/>
    <CannotWriteFile _="无法写入文件“%s”。%s"/>
  </TAlbumPack>
</XLMPack>
