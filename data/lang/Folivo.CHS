<?xml version="1.0" encoding="UTF-8"?>
<XLMPack>
  <General>
    <Language _="简体中文"/>
    <FontName _="Noto Sans CJK SC"/>
  </General>
  <TfrmAlbumProperties>
    <self Caption="相册属性..."/>
    <chk3_1 Caption="启用翻页效果"/>
    <chk3_2 Caption="在图片上显示图片查看按钮"/>
    <btn3_1 Caption="播放"/>
    <btn3_2 Caption="打开"/>
    <btn3_3 Caption="播放"/>
    <btn3_4 Caption="打开"/>
    <btn3_5 Caption="打开"/>
    <lbl3_1 Caption="翻页声音："/>
    <lbl3_2 Caption="背景音乐："/>
    <lbl3_3 Caption="背景图片："/>
    <lbl3_4 Caption="打开密码："/>
    <btn2_1 Caption="获取更多主题..."/>
    <lbl2_1 Caption="主题："/>
    <lbl1_1 Caption="相册名称："/>
    <lbl1_2 Caption="备注："/>
    <btnOk Caption="确定"/>
    <btnCancel Caption="取消"/>
    <tsh1 Caption="常规"/>
    <tsh2 Caption="主题"/>
    <tsh3 Caption="其他"/>
  </TfrmAlbumProperties>
  <TfrmAlbumStatistics>
    <self Caption="相册统计..."/>
    <grp1 Caption="信息："/>
    <lbl1_1 Caption="名称："/>
    <lbl1_2 Caption="页数："/>
    <lbl1_3 Caption="注释数："/>
    <lbl1_4 Caption="图片数："/>
    <lbl1_5 Caption="图形数："/>
    <btnClose Caption="关闭"/>
  </TfrmAlbumStatistics>
  <TfrmFlipToPage>
    <self Caption="翻到指定页..."/>
    <grp1 Caption="页码："/>
    <lbl1_2 Caption="翻到："/>
    <btnOk Caption="确定"/>
    <btnCancel Caption="取消"/>
    <FromTo _="从 %d 到 %d"/>
    <PageNoError _="页码不是有效的数字！"/>
    <PageNoOverrange _="页码超出了页面范围！"/>
  </TfrmFlipToPage>
  <TfrmImageProperties>
    <self Caption="图片属性..."/>
    <rdo2_1 Caption="无链接"/>
    <rdo2_2 Caption="链接到页面："/>
    <rdo2_3 Caption="链接到网址："/>
    <lbl1_1 Caption="文件名："/>
    <lbl1_2 Caption="蒙版："/>
    <btn1_2 Caption="Pixmend..."/>
    <btnOk Caption="确定"/>
    <btnCancel Caption="取消"/>
    <tsh1 Caption="常规"/>
    <tsh2 Caption="链接"/>
    <Packed _="已存入相册（已打包）"/>
  </TfrmImageProperties>
  <TfrmMediaProperties>
    <self Caption="媒体属性..."/>
    <rdo2_1 Caption="无链接"/>
    <rdo2_2 Caption="链接到页面："/>
    <rdo2_3 Caption="链接到网址："/>
    <lbl1_1 Caption="文件名："/>
    <btn1_2 Caption="测试"/>
    <btnOk Caption="确定"/>
    <btnCancel Caption="取消"/>
    <tsh1 Caption="常规"/>
    <tsh2 Caption="链接"/>
  </TfrmMediaProperties>
  <TfrmPageProperties>
    <self Caption="页面属性..."/>
    <grp1 Caption="页面属性："/>
    <lbl1_1 Caption="序号："/>
    <lbl1_2 Caption="名称："/>
    <lbl1_3 Caption="背景："/>
    <btnOk Caption="确定"/>
    <btnCancel Caption="取消"/>
  </TfrmPageProperties>
  <TfrmShapeProperties>
    <self Caption="图形属性..."/>
    <rdo2_1 Caption="无链接"/>
    <rdo2_2 Caption="链接到页面："/>
    <rdo2_3 Caption="链接到网址："/>
    <spb1_1 Caption="矩形"/>
    <spb1_2 Caption="圆角矩形"/>
    <spb1_3 Caption="椭圆"/>
    <spb1_4 Caption="三角形"/>
    <spb1_5 Caption="竖线"/>
    <spb1_6 Caption="横线"/>
    <spb1_7 Caption="左上斜线"/>
    <spb1_8 Caption="右上斜线"/>
    <lbl1_1 Caption="线条颜色："/>
    <btn1_1 Caption="更改..."/>
    <lbl1_2 Caption="线条宽度："/>
    <btnOk Caption="确定"/>
    <btnCancel Caption="取消"/>
    <tsh1 Caption="常规"/>
    <tsh2 Caption="链接"/>
    <LineWidthError _="线条宽度不是有效的数字！"/>
  </TfrmShapeProperties>
  <TfrmTextProperties>
    <self Caption="文本属性..."/>
    <rdo2_1 Caption="无链接"/>
    <rdo2_2 Caption="链接到页面："/>
    <rdo2_3 Caption="链接到网址："/>
    <lbl1_1 Caption="文本："/>
    <lbl1_2 Caption="字体："/>
    <btn1_1 Caption="单击以更改..."/>
    <lbl1_3 Caption="颜色："/>
    <btn1_2 Caption="单击以更改..."/>
    <lbl1_4 Caption="背景："/>
    <btn1_3 Caption="单击以更改..."/>
    <chk1_1 Caption="透明"/>
    <chk1_2 Caption="自动换行"/>
    <btnOk Caption="确定"/>
    <btnCancel Caption="取消"/>
    <tsh1 Caption="常规"/>
    <tsh2 Caption="链接"/>
  </TfrmTextProperties>
  <TfrmExeExport>
    <self Caption="导出为可执行文件..."/>
    <lblRuntime Caption="程序:"/>
    <cboRuntime Items.0="便携: 可在任何 Linux 桌面上打开" Items.1="系统: 用于已安装 Folivo 的计算机"/>
    <cboScreen Items.0="不优化"/>
    <lblScreen Caption="屏幕："/>
    <lblImageQuality Caption="图片质量："/>
    <chkFullScreen Caption="全屏"/>
    <chkAutoFlip Caption="启动时自动翻页"/>
    <spnDelay Hint="自动翻页的间隔秒数：至少为 1。"/>
    <lblDelay Caption="自动翻页间隔："/>
    <btnExport Caption="导出..."/>
    <btnClose Caption="关闭"/>
    <PortableRuntime _="程序自带库和字体: 多 %s MB。"/>
    <SystemRuntime _="运行程序的计算机上需要 Folivo 的库。"/>
  </TfrmExeExport>
  <TfrmHtmlExport>
    <self Caption="导出 HTML..."/>
    <lblFilters Caption="导出器列表："/>
    <btnExport Caption="导出..."/>
    <btnClose Caption="关闭"/>
    <NotSelectFlt _="尚未选择导出器！"/>
    <ColumnName _="名称"/>
    <ColumnDescription _="说明"/>
  </TfrmHtmlExport>
  <THtmlExporterAdapter>
    <PageIndexOutOfBound _="页索引越界！"/>
    <PageSizeOutOfRange _="页面每边只能渲染 1 到 %s 像素！"/>
  </THtmlExporterAdapter>
  <TFlipbookOptionsForm>
    <Folder _="文件夹："/>
    <FolderHint _="新的或空的文件夹，或包含以前生成的网页的文件夹（该网页将被替换）。其他任何文件夹都会在其中新建一个以相册命名的文件夹来存放网页：其中的内容都不会被替换。"/>
    <File _="文件："/>
    <FileHint _="写入网页的 .html 文件。"/>
    <BrowseFolder _="网页所在文件夹"/>
    <BrowseFile _="网页文件"/>
    <HtmlFiles _="网页 (*.html)"/>
    <SingleFile _="单个文件 (.html)"/>
    <SingleFileHint _="整本书放在一个 .html 文件中，图片、样式和脚本都在其内：便于发送，打开较慢。"/>
    <PageHeight _="页面高度："/>
    <PageHeightHint _="图片还会以两倍高度生成，使页面在高分辨率屏幕上清晰。"/>
    <Zoom _="缩放图片："/>
    <ZoomOff _="2x 图片"/>
    <ZoomHint _="每页再生成一张此高度的图片，让读者可以进一步放大。须大于页面高度的两倍，最多 %s 像素。"/>
    <Quality _="JPEG 质量："/>
    <Title _="标题："/>
    <TitlePlaceholder _="相册名称"/>
    <AutoFlip _="自动翻页："/>
    <AutoFlipOff _="关闭"/>
    <Sound _="翻页声音"/>
    <Music _="背景音乐"/>
    <Protect _="用密码保护"/>
    <ProtectHint _="图片和文字将被加密；读者需在浏览器中输入密码才能查看。"/>
    <Password _="密码："/>
    <Repeat _="重复："/>
  </TFlipbookOptionsForm>
  <TFlipbookFilter>
    <Description _="把相册做成可在任何网页浏览器中翻阅的书，电脑和手机均可"/>
    <ReplaceSite _="文件夹 [%s] 中有以前生成的网页。要用新网页替换它及其中的所有内容吗？"/>
    <Written _="已写入 %s（%s）"/>
    <Cancelled _="已取消"/>
    <Bytes _="%s 字节"/>
    <NoPassword _="请在两个密码框中都输入密码以保护网页！"/>
    <PasswordsDiffer _="两次输入的密码不一致：请在两个框中输入相同的密码！"/>
    <BadZoomHeight _="缩放图片的高度必须大于页面高度的两倍（%s 像素）且不超过 %s 像素，而不是 %s！"/>
    <PasswordTitle _="保护网页"/>
    <PasswordPrompt _="相册受密码保护，因此网页也将受保护。请输入读者需要的密码："/>
  </TFlipbookFilter>
  <TFlipbookWriter>
    <CannotWrite _="无法写入文件 [%s]！"/>
    <MissingAsset _="导出器缺少其文件 [%s]！"/>
    <NoFolder _="请为网页选择一个文件夹！"/>
    <BadHeight _="页面高度必须为 100 到 4000 像素，而不是 %s！"/>
    <BadQuality _="JPEG 质量必须为 1 到 100，而不是 %s！"/>
    <BadAutoFlip _="自动翻页的间隔为 0（关闭）到 3600 秒，而不是 %s！"/>
    <NotAFolder _="[%s] 是文件，不是文件夹！"/>
    <InSubfolder _="文件夹 [%s] 不为空，且不包含 Folivo 生成的网页，因此其中的内容都不会被替换：网页将存放在 [%s] 中。"/>
    <ExportingPage _="正在导出第 %s 页..."/>
    <WritingPage _="正在写入网页..."/>
    <CannotReplace _="无法替换文件夹 [%s]！"/>
    <BadZoomHeight _="缩放图片的高度必须大于页面高度的两倍且不超过 8000 像素，而不是 %s！"/>
    <NoPassword _="受保护的网页需要密码！"/>
    <NotABookFile _="[%s] 不是 Folivo 创建的网页：请选择其他名称！"/>
  </TFlipbookWriter>
  <TfrmPrinterSetup>
    <self Caption="打印设置..."/>
    <grp1 Caption="打印机信息："/>
    <lbl1_1 Caption="打印机名称："/>
    <lbl1_2 Caption="纸张宽度："/>
    <lbl1_3 Caption="纸张高度："/>
    <btn1_1 Caption="打印机属性..."/>
    <grp2 Caption="打印质量："/>
    <rb2_1 Caption="最佳"/>
    <rb2_2 Caption="普通"/>
    <rb2_3 Caption="草稿"/>
    <grp3 Caption="页面范围："/>
    <rb3_1 Caption="全部"/>
    <rb3_2 Caption="奇数页"/>
    <rb3_3 Caption="偶数页"/>
    <rb3_4 Caption="页码："/>
    <lbl3_1 Caption="从"/>
    <lbl3_2 Caption="到"/>
    <btnOk Caption="确定"/>
    <btnCancel Caption="取消"/>
    <PdfCaption _="导出为 PDF..."/>
    <Total _="（共 %d 页）"/>
    <Inches _="%s 英寸"/>
    <StartPageErr _="起始页不是有效的整数！"/>
    <StartPageLess _="起始页不能小于 %d！"/>
    <EndPageErr _="结束页不是有效的整数！"/>
    <EndPageBigger _="结束页不能大于 %d！"/>
  </TfrmPrinterSetup>
  <TfrmPrintPreview>
    <self Caption="打印预览..."/>
    <tbPrint Caption="打印" Hint="打印"/>
    <tbZoomIn Caption="放大" Hint="放大"/>
    <tbZoomOut Caption="缩小" Hint="缩小"/>
    <lblPageNo Caption="页码：  "/>
    <tbGo Caption="转到" Hint="转到输入的页"/>
    <tbPrevious Caption="上一页" Hint="上一页"/>
    <tbNext Caption="下一页" Hint="下一页"/>
    <tbClose Caption="关闭" Hint="关闭预览"/>
    <PageOutOfRange _="页码超出范围！"/>
    <NotInteger _="“%s”不是有效的整数"/>
  </TfrmPrintPreview>
  <TPrintManager>
    <NoPage _="相册中没有可打印的页面。"/>
    <NoPageSelected _="所选范围中没有页面。"/>
    <NoPrinter _="未安装打印机！"/>
    <PrintError _="无法在 [%s] 上打印！"/>
    <PrintingPage _="正在打印第 %d 页..."/>
    <PageIndexErr _="页码超出范围！"/>
  </TPrintManager>
  <TfrmQuickWizard>
    <self Caption="快速向导..."/>
    <lblStep1 Caption="选择图片"/>
    <lblStep2 Caption="选择主题"/>
    <lblStep3 Caption="其他"/>
    <grpImages Caption="选择图片："/>
    <btnAddFolder Caption="添加文件夹"/>
    <btnAddFile Caption="添加文件"/>
    <btnRemove Caption="移除"/>
    <btnMoveUp Caption="上移"/>
    <btnMoveDown Caption="下移"/>
    <grpThemes Caption="选择主题"/>
    <grpMisc Caption="其他："/>
    <lblAlbumName Caption="相册文件名："/>
    <chkContents Caption="生成目录。"/>
    <chkTitle Caption="在封面上显示相册名称。"/>
    <btnBack Caption="&lt; 上一步"/>
    <btnNext Caption="下一步 &gt;"/>
    <btnFinish Caption="完成"/>
    <btnCancel Caption="取消"/>
    <ColumnFileName _="文件名"/>
    <ReadingPictures _="正在读取图片 %d / %d..."/>
  </TfrmQuickWizard>
  <TfrmDropImages>
    <self Caption="放置图片..."/>
    <grpPlacement Caption="放置方式："/>
    <rbAllOnPage Caption="将所有图片放在此页上。"/>
    <rbEachOnPage Caption="将每张图片放在单独的页面上。"/>
    <btnOk Caption="确定"/>
    <btnCancel Caption="取消"/>
  </TfrmDropImages>
  <TImageDropper>
    <ImagesAdded _="已添加 %d 张图片！"/>
  </TImageDropper>
  <TPagger>
    <FlipToPrevious _="翻到上一页"/>
    <FlipToNext _="翻到下一页"/>
  </TPagger>
  <TImageViewer>
    <ViewImage _="查看图片..."/>
    <ImagePhotoItemNil _="未指定图片项目。"/>
    <ImagePhotoItemNotAssigned _="尚未指定图片项目！"/>
  </TImageViewer>
  <TfrmScannerImport>
    <self Caption="从扫描仪导入图片..."/>
    <grpConfig Caption="配置："/>
    <lblFolder Caption="图片保存文件夹："/>
    <btnAcquire Caption="扫描..."/>
    <btnImport Caption="导入"/>
    <btnClose Caption="关闭"/>
    <ColumnFileName _="文件名"/>
    <FolderNotExists _="文件夹不存在，是否创建？"/>
    <FailCreateDir _="无法创建文件夹！"/>
    <TwainNotInstalled _="未安装扫描仪支持 (SANE)！"/>
    <SearchingScanners _="正在查找扫描仪..."/>
    <NoScanner _="未找到扫描仪！"/>
    <ScanningPage _="正在扫描第 %d 页..."/>
    <CanNotSaveImage _="无法保存图片 [%s]：%s"/>
    <ContinueAcquire _="是否继续扫描？"/>
    <FeederEmpty _="自动进纸器中没有纸张！"/>
    <FeederJammed _="自动进纸器卡纸！"/>
    <ScanCancelled _="扫描已取消。"/>
    <ScanFailed _="扫描仪因错误而停止：%s"/>
  </TfrmScannerImport>
  <TfrmSelectScanner>
    <self Caption="选择来源"/>
    <lblSources Caption="来源："/>
    <btnOk Caption="确定"/>
    <btnCancel Caption="取消"/>
  </TfrmSelectScanner>
  <TfrmScanOptions>
    <self Caption="扫描选项"/>
    <lblMode Caption="模式："/>
    <lblResolution Caption="分辨率："/>
    <lblSource Caption="来源："/>
    <btnOk Caption="确定"/>
    <btnCancel Caption="取消"/>
  </TfrmScanOptions>
  <TScanHelperSource>
    <SettingRefused _="扫描仪拒绝了设置 %s！"/>
    <CanNotOpen _="无法打开扫描仪 %s：%s"/>
    <Stalled _="扫描仪在 %d 秒内没有发送任何数据：扫描已停止。"/>
    <HelperLost _="扫描程序意外停止。"/>
  </TScanHelperSource>
  <TfrmProgress>
    <self Caption="正在处理..."/>
    <btnCancel Caption="取消"/>
  </TfrmProgress>
  <TAlbumManager>
    <CreatingPage _="正在创建页面..."/>
    <IndexOutOfRange _="索引 %d 超出范围！"/>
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
  <TFileManager>
    <NewAlbum _="新建相册"/>
    <FileModified _="文件“%s”已被修改，是否保存？"/>
    <FileAlreadyOpened _="此文件已经打开，仍要打开吗？"/>
  </TFileManager>
  <TfrmMain>
    <Menu_CutItem _="剪切项目(&amp;C)"/>
    <Menu_HelpVisit _="访问(&amp;V)"/>
    <Menu_File _="文件(&amp;F)"/>
    <Menu_PasteItem _="粘贴项目(&amp;P)"/>
    <Menu_InsertNote _="插入注释(&amp;I)"/>
    <Menu_InsertImage _="插入图片(&amp;S)"/>
    <Menu_InsertPage _="插入页面(&amp;N)"/>
    <Menu_Language _="语言(&amp;L)"/>
    <Menu_Help _="帮助(&amp;H)"/>
    <Menu_DeletePage _="删除页面(&amp;D)"/>
    <Menu_Edit _="编辑(&amp;E)"/>
    <Menu_RecentFile _="最近的文件(&amp;C)"/>
    <Menu_PageProperties _="页面属性(&amp;G)"/>
    <Menu_Tools _="工具(&amp;T)"/>
    <Menu_InsertShape _="插入图形(&amp;R)"/>
    <Menu_FlipTo _="翻到(&amp;L)"/>
    <Menu_CopyItem _="复制项目(&amp;O)"/>
    <Menu_PreviousPage _="上一页(&amp;P)    PageDown"/>
    <Menu_NextPage _="下一页(&amp;N)         PageUp"/>
    <Menu_FrontCover _="封面(&amp;F)       Home"/>
    <Menu_BackCover _="封底(&amp;B)       End"/>
    <Tool_FlipToPrevious _="上一页"/>
    <Tool_FlipToNext _="下一页"/>
    <Tool_FlipToFront _="封面"/>
    <Tool_FlipToBack _="封底"/>
    <self Caption="Folivo - [新建相册]"/>
    <lblHomePage Caption="https://folivo.example.org/"/>
    <btnViewImage Hint="查看图片..."/>
    <Act_NewAlbum Caption="新建相册" Hint="创建新相册"/>
    <Act_OpenAlbum Caption="打开相册..." Hint="打开现有的相册"/>
    <Act_QuickWizard Caption="快速向导..." Hint="引导您创建新相册"/>
    <Act_SaveAlbum Caption="保存相册" Hint="保存相册文件"/>
    <Act_SaveAsAlbum Caption="另存为(&amp;A)..." Hint="以其他名称保存相册文件"/>
    <Act_PrintPreview Caption="打印预览..." Hint="打印预览"/>
    <Act_Print Caption="打印..." Hint="打印相册"/>
    <Act_Exit Caption="退出" Hint="退出程序"/>
    <Act_Selectable Caption="可选择" Hint="切换项目是否可选择"/>
    <Act_Mute Caption="静音" Hint="静音"/>
    <Act_AlbumProperties Caption="相册属性..." Hint="编辑相册属性"/>
    <Act_FlipToPrevious Caption="上一页(&amp;P)    PageDown" Hint="翻到上一页"/>
    <Act_FlipToNext Caption="下一页(&amp;N)         PageUp" Hint="翻到下一页"/>
    <Act_FlipToFront Caption="封面(&amp;F)       Home" Hint="翻到封面"/>
    <Act_FlipToBack Caption="封底(&amp;B)       End" Hint="翻到封底"/>
    <Act_FlipToPageNo Caption="页码..." Hint="翻到指定的页面"/>
    <Act_ImportFromTwain Caption="从扫描仪导入..." Hint="从扫描仪或相机导入图片"/>
    <Act_ExportExe Caption="导出为可执行文件..." Hint="将相册导出为可执行文件"/>
    <Act_ExportPdf Caption="导出为 PDF..." Hint="将相册导出为 PDF 文件"/>
    <Act_ExportHtml Caption="导出为网页..." Hint="将相册导出为网页"/>
    <Act_AlbumStatics Caption="相册统计..." Hint="查看相册统计"/>
    <Act_HelpContents Caption="帮助主题" Hint="显示帮助主题"/>
    <Act_HelpWebSite Caption="网站..." Hint="访问 Folivo 网站"/>
    <Act_HelpForum Caption="论坛..." Hint="访问 Folivo 论坛"/>
    <Act_HelpMainSite Caption="主站点..." Hint="访问我们的主站点"/>
    <Act_HelpSendMail Caption="发送邮件..." Hint="给我们发送邮件"/>
    <Act_About Caption="关于..." Hint="关于本软件"/>
    <Act_InsertPage_Left Caption="左页" Hint="在左页之前插入页面"/>
    <Act_InsertPage_Right Caption="右页" Hint="在右页之前插入页面"/>
    <Act_DeletePage_Left Caption="左页" Hint="删除左页"/>
    <Act_DeletePage_Right Caption="右页" Hint="删除右页"/>
    <Act_InsertNote_Left Caption="左页" Hint="在左页插入注释"/>
    <Act_InsertNote_Right Caption="右页" Hint="在右页插入注释"/>
    <Act_InsertImage_Left Caption="左页" Hint="在左页插入图片"/>
    <Act_InsertImage_Right Caption="右页" Hint="在右页插入图片"/>
    <Act_InsertShape_Left Caption="左页" Hint="在左页插入图形"/>
    <Act_InsertShape_Right Caption="右页" Hint="在右页插入图形"/>
    <Act_CutItems_Left Caption="左页" Hint="左页"/>
    <Act_CutItems_Right Caption="右页" Hint="右页"/>
    <Act_CopyItems_Left Caption="左页" Hint="左页"/>
    <Act_CopyItems_Right Caption="右页" Hint="右页"/>
    <Act_PasteItems_Left Caption="左页" Hint="将项目粘贴到左页"/>
    <Act_PasteItems_Right Caption="右页" Hint="将项目粘贴到右页"/>
    <Act_PageProperties_Left Caption="左页" Hint="编辑左页属性"/>
    <Act_PageProperties_Right Caption="右页" Hint="编辑右页属性"/>
    <PageInsertPageLeft Caption="插入页面" Hint="插入页面"/>
    <PageDeletePageLeft Caption="删除页面" Hint="删除页面"/>
    <PageInsertNoteLeft Caption="插入注释" Hint="插入注释"/>
    <PageInsertImageLeft Caption="插入图片" Hint="插入图片"/>
    <PageInsertShapeLeft Caption="插入图形" Hint="插入图形"/>
    <PagePasteItemsLeft Caption="粘贴项目" Hint="粘贴项目"/>
    <PagePagePropertiesLeft Caption="页面属性..." Hint="页面属性"/>
    <PageInsertPageRight Caption="插入页面" Hint="插入页面"/>
    <PageDeletePageRight Caption="删除页面" Hint="删除页面"/>
    <PageInsertNoteRight Caption="插入注释" Hint="插入注释"/>
    <PageInsertImageRight Caption="插入图片" Hint="插入图片"/>
    <PageInsertShapeRight Caption="插入图形" Hint="插入图形"/>
    <PagePasteItemsRight Caption="粘贴项目" Hint="粘贴项目"/>
    <PagePagePropertiesRight Caption="页面属性..." Hint="页面属性"/>
    <ItemProperties Caption="属性..." Hint="属性"/>
    <ItemExtend1 Caption="扩展功能 1" Hint="扩展功能 1"/>
    <ItemExtend2 Caption="扩展功能 2" Hint="扩展功能 2"/>
    <ItemExtend3 Caption="扩展功能 3" Hint="扩展功能 3"/>
    <ItemBringToFront Caption="置于顶层" Hint="置于顶层"/>
    <ItemSendToBack Caption="置于底层" Hint="置于底层"/>
    <ItemCut Caption="剪切" Hint="剪切"/>
    <ItemCopy Caption="复制" Hint="复制"/>
    <ItemPaste Caption="粘贴" Hint="粘贴"/>
    <ItemDelete Caption="删除项目" Hint="删除项目"/>
    <HideImgViewerBtn Caption="隐藏图片查看按钮..." Hint="隐藏图片查看按钮"/>
    <CanNotOpenAddress _="无法打开 %s！"/>
    <HelpErr _="打开帮助文件时出错！"/>
    <UnprotectedPdf _="PDF 文件将不受保护。仍要导出吗？"/>
    <About _="Folivo %s&#10;翻页电子相册编辑器。"/>
    <Act_PackAlbum Caption="打包相册..." Hint="将相册的图片和声音存入相册文件"/>
    <Act_UnpackAlbum Caption="解包..." Hint="将打包的图片和声音写入文件夹并从那里使用"/>
  </TfrmMain>
  <TfrmAlbumPassword>
    <self Caption="相册密码..."/>
    <grp1 Caption="请输入密码："/>
    <lbl1_1 Caption="密码："/>
    <btnOk Caption="确定"/>
    <btnCancel Caption="取消"/>
  </TfrmAlbumPassword>
  <TfrmImageViewer>
    <self Caption="图片查看器..."/>
  </TfrmImageViewer>
  <TPixmendLoader>
    <NotInstalled _="尚未安装 Pixmend！"/>
    <NotSupportMethod _="Pixmend 不支持此方法！"/>
    <NotSupportClass _="Pixmend 不支持此类型！"/>
    <WrongVersion _="Pixmend 是为接口版本 %s 构建的，而此编辑器需要版本 %s。请安装编辑器附带的 Pixmend！"/>
  </TPixmendLoader>
  <TMultiSelecter>
    <MultiProperties _="选择了多个项目时无法显示属性！"/>
    <MultiExtend _="选择了多个项目时无法执行扩展功能！"/>
    <CanNotSelectNil _="无法选择空项目！"/>
    <CanNotDeselectNil _="无法取消选择空项目！"/>
  </TMultiSelecter>
  <TExeExporter>
    <ExportingThemes _="正在导出主题..."/>
    <ExportingFlipSound _="正在导出翻页声音..."/>
    <ExportingMusic _="正在导出背景音乐..."/>
    <ExportingBackground _="正在导出背景图片..."/>
    <ExportingPage _="正在导出第 %d 页..."/>
    <CreatingExecutable _="正在创建可执行文件..."/>
    <CannotCreateDatabase _="无法创建相册数据库。"/>
    <CannotOpenFile _="无法打开文件“%s”。%s"/>
    <CannotReadFile _="无法读取文件“%s”。"/>
    <CannotCreateFile _="无法创建文件“%s”。%s"/>
    <CannotWriteFile _="无法写入文件“%s”。%s"/>
  </TExeExporter>
  <TPdfExporter>
    <PageIndexErr _="页码超出范围！"/>
    <NoPage _="所选范围不包含任何页面。"/>
    <WritingPage _="正在写入第 %d 页..."/>
    <SameAsAlbum _="PDF 文件不能替换相册 [%s]！"/>
    <PictureChanged _="生成 PDF 时图片 [%s] 已更改或不见了！"/>
  </TPdfExporter>
  <TPhotoPage>
    <AskOpenLink _="此相册链接到 [%s]，它不是网址。要打开吗？"/>
    <NoPhotoItemImplemented _="此项目没有可用的显示方式！"/>
    <FRdPageNotAssigned _="视图尚未关联页面！"/>
    <ErrorWhenLink _="打开链接 [%s] 时出错！"/>
    <UnknownLink _="未知的链接 [%s]！"/>
  </TPhotoPage>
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
  <TFileDialog>
    <FolivoFile _="Folivo 文件"/>
    <AllFiles _="所有文件"/>
    <MediaFile _="媒体文件"/>
    <PdfFiles _="PDF 文件"/>
    <ExecutableFiles _="可执行文件"/>
  </TFileDialog>
  <TMissingFiles>
    <Album _="相册"/>
    <FrontCover _="封面"/>
    <BackCover _="封底"/>
    <PageNo _="第 %d 页"/>
  </TMissingFiles>
  <TfrmMissingFiles>
    <self Caption="缺失的文件"/>
    <lblInfo Caption="此相册的以下文件不在这台电脑上："/>
    <btnSearch Caption="搜索文件夹..."/>
    <btnPack Caption="打包现有图片"/>
    <btnKeep Caption="保持原样"/>
    <Relinked _="已找到并重新链接 %d 个。"/>
    <Truncated _="文件夹太大：搜索已提前停止。"/>
    <FileColumn _="文件"/>
    <PageColumn _="页"/>
    <AllFound _="现在没有缺失的文件。"/>
    <MissingList _="缺失的文件："/>
    <PresentPacked _="现有的文件已存入相册。"/>
  </TfrmMissingFiles>
  <TAlbumPack>
    <PackTooLarge _="相册的文件合计超过了相册文件能容纳的大小（%d MB）。请少打包一些文件，或把图片缩放到更小的尺寸。"/>
    <CannotWriteFile _="无法写入文件“%s”。%s"/>
  </TAlbumPack>
  <TPackCommands>
    <Packed _="%d 个文件（%s）现已存入相册。"/>
    <NotPacked _="未打包（缺失或过大）："/>
    <UnpackInto _="将相册的文件写入"/>
    <Unpacked _="已将 %d 个文件写入 %s，相册现在使用它们。"/>
  </TPackCommands>
  <TfrmPackAlbum>
    <self Caption="打包相册"/>
    <lblAbout Caption="相册使用的所有图片、遮罩、背景和声音都会存入相册文件，使它在任何电脑上都能带着它们打开。"/>
    <chkFit Caption="将较大的图片缩放至"/>
    <btnOk Caption="OK"/>
    <btnCancel Caption="取消"/>
  </TfrmPackAlbum>
  <TFlipbookPage>
    <FrontCover _="封面"/>
    <BackCover _="封底"/>
    <PageLabel _="第 %s 页"/>
    <PageOf _="共 %s 页"/>
    <LinkCopied _="链接已复制：%s"/>
    <CopyThisLink _="请复制此链接：%s"/>
    <ContentsPage _="目录页"/>
    <WrongPassword _="密码错误，请重试。"/>
    <NoCrypto _="此浏览器无法从这个地址打开受保护的相册：请从文件或 https 地址打开。"/>
    <Opening _="正在打开 ..."/>
    <Damaged _="此相册的一部分缺失或已损坏。"/>
    <Thumbnails _="缩略图 (T)"/>
    <Contents _="目录 (C)"/>
    <Previous _="上一页"/>
    <Next _="下一页"/>
    <Zoom _="缩放（双击页面）"/>
    <CopyLink _="复制指向此页的链接"/>
    <FullScreen _="全屏 (F)"/>
    <Controls _="页面"/>
    <PageBox _="页码"/>
    <Close _="关闭 (Esc)"/>
    <ThumbnailsTitle _="缩略图"/>
    <ContentsTitle _="目录"/>
    <ZoomTitle _="放大的页面"/>
    <PasswordPrompt _="此相册受密码保护。请输入密码后阅读。"/>
    <Password _="密码："/>
    <Open _="打开"/>
    <NoScript _="此相册需要 JavaScript 才能翻页。"/>
    <ProtectedTitle _="受保护的相册"/>
  </TFlipbookPage>
</XLMPack>
